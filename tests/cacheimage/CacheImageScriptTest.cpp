// The remote image cache as scripts reach it: construction, the shared instance, the callback
// made from a script function, and a delivery into the script.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AppHarness.h"
#include "BundleFixture.h"
#include "StepUntil.h"
#include "files/Base64.h"

namespace {

using testing::HasSubstr;

// Drives the image cache through its script binding in a freshly started app for each test. One
// test places a copy in the writable folder, asks for it with an empty address and steps frames
// until the script's callback has filled a global. The other runs wrong calls and compares the
// error texts that come back as exceptions.
struct CacheImageScript : ::testing::Test {
    std::unique_ptr<testsupport::AppHarness> app;
    void SetUp() override {
        app = std::make_unique<testsupport::AppHarness>(testsupport::AppHarness::Files{{"Lua64/App/Main.lua", "function Main() end"}});
    }
    // Returns the message of the exception that the script raised. An empty string means the code
    // ran to its end, which is how a test checks for success.
    std::string ErrorOf(const std::string& code) {
        try {
            app->Run(code);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(CacheImageScript, DeliversTheCopyToAScriptFunction) {
    const auto png = testsupport::MakePng(9, 4);
    app->WriteWritable("icon.png", std::string(png.begin(), png.end()));
    // The callback is given once as a plain function and once as an explicit delegate. Both calls
    // must return the same object, and both closures write the same global. The delivery comes in
    // a later frame, so the result is read only after stepping.
    app->Run(R"(
        got = nil
        local runner = Orv.Reachability.Instance()
        cache = Orv.CacheImage.Cache(runner, function(b64, w, h) got = { b64, w, h } end)
        assert(rawequal(cache, Orv.CacheImage.Cache(runner, Engine.Events.EventAction_string_int_int(function(b64, w, h)
            got = { b64, w, h }
        end))))
        assert(tostring(cache) == "Orv.CacheImage")
        cache:DownLoad("", "icon")
    )");
    ASSERT_TRUE(testsupport::StepUntil(app->Driver(), [&] { return app->Eval<bool>("got ~= nil"); }));
    EXPECT_EQ(app->Eval<std::string>("got[1]"), Orv::Base64Encode(png));
    EXPECT_EQ(app->Eval<int>("got[2]"), 9);
    EXPECT_EQ(app->Eval<int>("got[3]"), 4);
}

TEST_F(CacheImageScript, SurfaceChecksItsArguments) {
    EXPECT_EQ(app->Eval<std::string>("tostring(Orv.CacheImage.New())"), "Orv.CacheImage");
    EXPECT_THAT(ErrorOf("Orv.CacheImage.New(1)"), HasSubstr("invalid arguments to ctor method: Orv.CacheImage.New"));
    EXPECT_THAT(ErrorOf("Orv.CacheImage.Cache(Orv.Reachability.Instance())"),
                HasSubstr("no overload for method takes '1' arguments"));
    // Called with a dot, the method gets no self, so the binding counts two arguments where the
    // colon form would pass three.
    EXPECT_THAT(ErrorOf("Orv.CacheImage.New().DownLoad('', 'x')"), HasSubstr("no overload for method takes '2' arguments"));
    EXPECT_THAT(ErrorOf("Orv.CacheImage.Cache(Orv.Reachability.Instance(), 5)"), HasSubstr("expected, got number"));
    // DownLoad before any Cache has no runner: nothing happens, nothing fails.
    EXPECT_EQ(ErrorOf("Orv.CacheImage.New():DownLoad('', 'x')"), "");
}

}  // namespace
