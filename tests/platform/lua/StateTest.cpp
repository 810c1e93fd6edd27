// lua::State: generations, closing, protected runs, the loader hook, globals and the log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "LuaHarness.h"
#include "lua/Bind.h"
#include "lua/State.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(LuaStateTest, GenerationsAreNeverReused) {
    uint64_t first = 0;
    {
        lua::State a;
        first = a.Generation();
        a.Close();
        EXPECT_EQ(a.Generation(), first) << "a closed state keeps its generation";
    }
    lua::State b;
    lua::State c;
    // `a` is closed and destroyed by now, yet its number must not come back. References carry the
    // generation of their state, so a repeated number could make a stale one look current.
    EXPECT_GT(b.Generation(), first);
    EXPECT_GT(c.Generation(), b.Generation());
}

TEST(LuaStateTest, ReferencesFromAClosedStateFailAsReleased) {
    lua::State s;
    s.DoString("function f() return 1 end t = {x = 1}");
    lua::FunctionRef f = s.GetFunction("f");
    lua::TableRef t = s.GetTable("t");
    ASSERT_TRUE(f.IsValid());
    ASSERT_TRUE(t.IsValid());
    lua::FunctionRef copy = f;
    copy.Reset();  // queued before the close, dropped by it

    s.Close();
    EXPECT_FALSE(s.IsOpen());
    // With the state closed there is no Lua pointer to hand out, so code that uses `L()` directly
    // has to allow for null.
    EXPECT_EQ(s.L(), nullptr);
    EXPECT_FALSE(f.IsValid());
    EXPECT_EQ(s.PendingReleases(), 0u);
    // `f` was not reset, so it still counts as a holder, but using it must fail in the same way as
    // using a released reference.
    try {
        f.Call<int>();
        FAIL() << "a call after the close";
    } catch (const lua::ReleasedError& e) {
        EXPECT_STREQ(e.what(), "released");
    }
    EXPECT_THROW(f.BeginPCall(), lua::ReleasedError);
    EXPECT_THROW(t.Get<int>("x"), lua::ReleasedError);
    EXPECT_THROW(s.DoString("x = 1"), lua::ReleasedError);
    EXPECT_NO_THROW(s.Close()) << "closing twice";
    EXPECT_NO_THROW(s.DrainReleases());
    // Resetting a reference that outlived its state must do nothing more than empty it, as there
    // is no registry left to release into.
    f.Reset();
    t.Reset();
    EXPECT_EQ(s.PendingReleases(), 0u) << "releases after the close are dropped";
}

// The bound function takes no arguments, so it finds the state to close through this pointer,
// which must be set before the script calls it.
lua::State* g_closing = nullptr;
void CloseFromInside() { g_closing->Close(); }

TEST(LuaStateTest, AStateRefusesToCloseInsideItsOwnCall) {
    testsupport::LuaHarness lua([](lua::State& s) {
        lua::Registrar r(s);
        r.BeginModule();
        r.BeginStaticLib("Host");
        r.RegFunction("Close", lua::Function<&CloseFromInside>);
        r.EndStaticLib();
        r.EndModule();
    });
    g_closing = &lua.State();
    // Closing here would destroy the Lua state while its own call is still running and has to
    // return into it. The refusal reaches the script as an ordinary error, and the state stays
    // open.
    EXPECT_THAT(lua.ErrorOf("Host.Close()"), HasSubstr("cannot close inside one of its own calls"));
    EXPECT_TRUE(lua.State().IsOpen());
    EXPECT_NO_THROW(lua.State().Close()) << "from outside it closes";
}

TEST(LuaStateTest, ScriptErrorsCarryTheirTextAndTraceback) {
    lua::State s;
    const int top = lua_gettop(s.L());
    try {
        // A leading '=' tells Lua to use the rest of the chunk name as it stands, which gives
        // "chunk:1:" in the message instead of a quoted piece of the source.
        s.DoString("local function inner() error('boom') end inner()", "=chunk");
        FAIL();
    } catch (const lua::Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("chunk:1: boom"));
        EXPECT_THAT(e.what(), HasSubstr("stack traceback:"));
        EXPECT_THAT(e.what(), HasSubstr("inner"));
    }
    EXPECT_EQ(lua_gettop(s.L()), top);
    // Text that does not compile never runs, but it is reported with the same exception type and
    // leaves the stack as it was.
    EXPECT_THROW(s.DoString("this is not lua"), lua::Error);
    EXPECT_EQ(lua_gettop(s.L()), top);
    try {
        // A table without `__tostring` has no text, so a fixed description takes its place. The
        // comparison is exact, which means no traceback is appended in this case.
        s.DoString("error({})");
        FAIL();
    } catch (const lua::Error& e) {
        EXPECT_STREQ(e.what(), "(error object is a table value)");
    }
}

// Serves scripts from a map in memory and records each name the state asks for. `lua` is declared
// last, so it is destroyed first, and the loader's captured `this` does not outlive `files` and
// `asked`.
class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        lua.State().SetLoader([this](const std::string& name) -> std::optional<lua::Chunk> {
            // Recorded before the lookup, so names that are not found show up in `asked` too.
            asked.push_back(name);
            auto it = files.find(name);
            if (it == files.end()) return std::nullopt;
            // The first field is the source and the second the name used in messages. The "Lua/"
            // prefix makes that name differ from the one asked for, so the tests can tell them
            // apart.
            return lua::Chunk{it->second, "Lua/" + name};
        });
    }
    std::map<std::string, std::string> files{
        {"App/Main", "return 'module'"},
        {"App/Main.lua", "ran = (ran or 0) + 1 return 'file'"},
        {"App/Broken", "return +"},
        {"App/Fails", "\nerror('inside')"},
    };
    std::vector<std::string> asked;
    testsupport::LuaHarness lua;
};

TEST_F(LoaderTest, RequireAndFileLoadsGoThroughTheLoader) {
    // `loadfile` compiles without running: `ran` is 1 after `dofile` and becomes 2 at `chunk()`. A
    // missing file makes `loadfile` return nil and a reason, where `dofile` raises an error.
    lua.Run(R"(
        expect_eq(require('App.Main'), 'module')
        expect_eq(dofile('App/Main.lua'), 'file')
        local chunk = loadfile('App/Main.lua')
        expect_eq(chunk(), 'file')
        expect_eq(ran, 2)
        local missing, why = loadfile('Nope.lua')
        expect_eq(missing, nil)
        expect_eq(why, 'cannot open Nope.lua')
    )");
    EXPECT_THAT(asked, ElementsAre("App/Main", "App/Main.lua", "App/Main.lua", "Nope.lua"))
        << "module names have their dots turned into '/', file names are passed unchanged";
}

TEST_F(LoaderTest, LoadFailuresSayWhat) {
    const struct {
        const char* what;
        const char* code;
        const char* text;
    } cases[] = {
        {"missing file", "dofile('Nope.lua')", "cannot open Nope.lua"},
        {"missing module", "require('No.Such')", "no file 'No/Such' in the script loader"},
        {"syntax error in a module", "require('App.Broken')", "error loading module 'App.Broken' from file 'Lua/App/Broken'"},
        {"chunk name in messages", "require('App.Fails')", "Lua/App/Fails:2: inside"},
        {"name must be text", "dofile(5)", "string expected, got number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THAT(lua.ErrorOf(c.code), HasSubstr(c.text));
    }
    try {
        lua.State().DoFile("Nope.lua");
        FAIL();
    } catch (const lua::Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("cannot open Nope.lua"));
    }
    // This is the first run of the file in this fixture's state, so `ran` is 1. The failed load
    // before it left the state usable.
    lua.State().DoFile("App/Main.lua");
    lua.Run("expect_eq(ran, 1)");
}

TEST(LuaStateTest, ModulePathIsHandedOverAndEmptied) {
    lua::State s;
    // Lua reads each doubled backslash as one, so the path is a\b\?.lua;;./?.lua; with two empty
    // entries. Taking it splits at ';', drops the empty entries and turns backslashes into '/'.
    s.DoString(R"(package.path = "a\\b\\?.lua;;./?.lua;")");
    EXPECT_THAT(s.TakeModulePath(), ElementsAre("a/b/?.lua", "./?.lua"));
    // The path becomes an empty string, not nil, so scripts that append to it keep working. A
    // second take finds no entries.
    s.DoString("assert(package.path == '')");
    EXPECT_TRUE(s.TakeModulePath().empty());
}

TEST(LuaStateTest, GlobalsByPathAndMissingOnesLogged) {
    testsupport::LuaHarness lua;
    lua.Run("Orv = {Account = {Login = function(x) return x * 2 end}} function Main() done = true end");
    EXPECT_EQ(lua.State().GetFunction("Orv.Account.Login").Call<int>(21), 42);
    EXPECT_TRUE(lua.State().GetTable("Orv.Account").IsValid());
    EXPECT_TRUE(lua.State().CallGlobal("Main"));
    EXPECT_FALSE(lua.State().CallGlobal("Missing"));
    EXPECT_FALSE(lua.State().GetFunction("OnAppPause").IsValid());
    // The second argument turns the log line off. The lookup also survives a missing step in the
    // middle of the path: `Orv.Nope` is nil, and the result is an empty reference instead of an
    // error.
    EXPECT_FALSE(lua.State().GetFunction("Orv.Nope.Deeper", false).IsValid());
    // The match covers the whole log, so it also shows that `CallGlobal("Missing")` reports its
    // failure by the return value alone.
    EXPECT_THAT(lua.Logs(), ElementsAre("W: script function 'OnAppPause' does not exist"));
}

TEST(LuaStateTest, PrintGoesToTheLog) {
    testsupport::LuaHarness lua;
    lua.Run("print('a', 1, nil, true)");
    EXPECT_THAT(lua.Logs(), ElementsAre("I: a\t1\tnil\ttrue"));
}

TEST(LuaStateTest, ResetStackEmptiesIt) {
    lua::State s;
    lua_pushnumber(s.L(), 1);
    lua_pushnumber(s.L(), 2);
    s.ResetStack();
    EXPECT_EQ(lua_gettop(s.L()), 0);
}

TEST(LuaStateTest, WrapperMapRefersWeakly) {
    lua::State s;
    // The two keys differ in their last field alone, which is enough to keep their entries apart.
    const lua::CallbackKey plain{7, LUA_NOREF, false};
    const lua::CallbackKey withSelf{7, LUA_NOREF, true};
    auto wrapper = std::make_shared<int>(1);
    // The map does not share ownership: `wrapper` remains the sole owner, so the reset further
    // down destroys the object and leaves a dead entry to prune.
    s.StoreWrapper(plain, wrapper);
    EXPECT_EQ(s.FindWrapper(plain), wrapper);
    EXPECT_EQ(s.FindWrapper(withSelf), nullptr) << "the two forms never find each other";
    auto other = std::make_shared<int>(3);
    s.StoreWrapper(lua::CallbackKey{8, 2, true}, other);
    wrapper.reset();
    s.RefreshWrappers();
    EXPECT_EQ(s.FindWrapper(plain), nullptr) << "a wrapper that is gone is found no more";
    EXPECT_EQ(s.FindWrapper(lua::CallbackKey{8, 2, true}), other) << "pruning keeps live wrappers";
    auto again = std::make_shared<int>(2);
    s.StoreWrapper(withSelf, again);
    // `again` is still alive here, so it is the clearing and not an expired owner that makes the
    // lookup fail.
    s.ClearWrappers();
    EXPECT_EQ(s.FindWrapper(withSelf), nullptr);
}

}  // namespace
