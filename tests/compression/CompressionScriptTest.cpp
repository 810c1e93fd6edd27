// Orv.ZLibUtils from scripts, and the empty TestCompression component as content names it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "LuaHarness.h"
#include "engine/GameObject.h"
#include "engine/assets/ComponentRegistry.h"
#include "scripting/DelegateFactory.h"
#include "scripting/LuaBinder.h"
#include "update/TestCompression.h"

namespace {

using ::testing::HasSubstr;

// Builds a Lua state with the bindings and the delegate factory in place, for tests of what
// scripts may reach. The decompression helper is called from script code with good and bad input,
// and types not meant for scripts must read as nil. The component test needs no Lua: it registers
// the type, finds it by name and creates it in two ways.
testsupport::LuaHarness BoundLua() {
    return testsupport::LuaHarness([](lua::State& s) {
        Orv::LuaBinder::Bind(s);
        Orv::DelegateFactory::Init();
    });
}

TEST(CompressionScript, UnzipBase64ToStringFromScripts) {
    auto lua = BoundLua();
    // The second bad text is valid Base64, so it passes the first check and fails only when its
    // bytes are inflated.
    lua.Run(R"(
        expect_eq(Orv.ZLibUtils.UnzipBase64ToString("H4sIAAAAAAACA0tMSgYAwkEkNQMAAAA="), "abc")
        local z = Orv.ZLibUtils.New()
        expect_eq(tostring(z), "Orv.ZLibUtils")
        expect_error(function() Orv.ZLibUtils.UnzipBase64ToString("not base64!") end,
                     "ZLibUtils.UnzipBase64ToString: the text is not valid Base64")
        expect_error(function() Orv.ZLibUtils.UnzipBase64ToString("aGVsbG8=") end, "incorrect header check")
        expect_error(function() Orv.ZLibUtils.UnzipBase64ToString() end, "")
    )");
    // The helpers that are not for scripts stay out of reach.
    lua.Run(R"( expect_eq(Orv.GzipUtils, nil) expect_eq(Orv.ZipHelper, nil) expect_eq(Orv.TestCompression, nil) )");
}

TEST(CompressionScript, TestCompressionIsARegisteredComponentThatDoesNothing) {
    // Registration has to come before the lookup, which goes by the name alone.
    Orv::TestCompression::RegisterComponentType();
    const engine::ComponentType* type = engine::ComponentRegistry::Find("TestCompression");
    ASSERT_NE(type, nullptr);
    auto go = engine::GameObject::Create("Holder", true);
    auto c = go->AddComponent<Orv::TestCompression>();
    ASSERT_TRUE(c);
    c->Start();
    c->Update();
    EXPECT_EQ(engine::ComponentRegistry::TypeOf(*c), type);
    // The registry entry can also make the component by itself, without a game object; the cast
    // proves the concrete type.
    EXPECT_TRUE(std::dynamic_pointer_cast<Orv::TestCompression>(type->Create()));
}

}  // namespace
