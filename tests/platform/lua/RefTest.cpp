// Function and table references: one reference per value, delayed release, the call protocol
// with nesting, and stack restoration after errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "LuaHarness.h"
#include "lua/Bind.h"

namespace {

using ::testing::HasSubstr;

// Reads the registry slot with a raw get, past the reference classes, so a test can look at an id
// after its last holder is gone. It asks for the value's type instead of comparing with nil, so
// whatever a freed slot contains counts as not held. The pop keeps the stack balanced for the
// callers that compare tops.
bool RegistryHoldsFunction(lua_State* L, int ref) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    const bool held = lua_isfunction(L, -1);
    lua_pop(L, 1);
    return held;
}

TEST(LuaRefTest, OneReferencePerValue) {
    testsupport::LuaHarness lua;
    lua.Run("function f() end function g() end t = {}");
    lua::FunctionRef f1 = lua.State().GetFunction("f");
    lua::FunctionRef f2 = lua.State().GetFunction("f");
    lua::FunctionRef g = lua.State().GetFunction("g");
    EXPECT_EQ(f1.Id(), f2.Id());
    EXPECT_TRUE(f1 == f2);
    EXPECT_FALSE(f1 == g);
    EXPECT_NE(lua.State().GetTable("t").Id(), f1.Id());
    lua::FunctionRef empty;
    // The copy shares the reference with `g`, so resetting it empties just this handle and `g`
    // goes on holding the function.
    lua::FunctionRef released = g;
    released.Reset();
    EXPECT_TRUE(empty == released) << "an absent reference equals a released one";
    EXPECT_FALSE(empty == f1);
    EXPECT_EQ(f1.Generation(), lua.State().Generation());
}

TEST(LuaRefTest, TheLastHolderQueuesTheReleaseForTheReleaseStep) {
    testsupport::LuaHarness lua;
    lua.Run("function f() return 1 end");
    lua::FunctionRef f = lua.State().GetFunction("f");
    // The id is saved now because the registry is checked after both handles have been emptied.
    const int id = f.Id();
    lua::FunctionRef copy = f;
    f.Reset();
    EXPECT_EQ(lua.State().PendingReleases(), 0u) << "a copy still holds it";
    EXPECT_EQ(copy.Call<int>(), 1);
    copy.Reset();
    EXPECT_EQ(lua.State().PendingReleases(), 1u);
    EXPECT_TRUE(RegistryHoldsFunction(lua.L(), id)) << "released only at the release step";
    lua.State().DrainReleases();
    EXPECT_EQ(lua.State().PendingReleases(), 0u);
    EXPECT_FALSE(RegistryHoldsFunction(lua.L(), id));
}

TEST(LuaRefTest, AValueWhoseReleaseIsQueuedGetsAFreshReference) {
    testsupport::LuaHarness lua;
    lua.Run("function f() return 7 end");
    int old = 0;
    {
        // The inner scope destroys the last holder, which queues the release but does not perform
        // it. The old slot is therefore still occupied when `f` is looked up again.
        lua::FunctionRef f = lua.State().GetFunction("f");
        old = f.Id();
    }
    // Handing out the queued id again would let the pending release free a slot that is in use, so
    // the lookup has to make a second reference to the same function.
    lua::FunctionRef again = lua.State().GetFunction("f");
    EXPECT_NE(again.Id(), old);
    lua.State().DrainReleases();
    EXPECT_EQ(again.Call<int>(), 7) << "the old release leaves the new reference alone";
    // A third lookup finds the fresh reference, so one reference per value holds again once the
    // old one is drained.
    EXPECT_EQ(lua.State().GetFunction("f").Id(), again.Id());
}

TEST(LuaRefTest, ScriptErrorEndsTheCallAndRestoresTheStack) {
    testsupport::LuaHarness lua;
    lua.Run("function fails(x) error('bad ' .. x) end");
    lua::FunctionRef f = lua.State().GetFunction("fails");
    const int top = lua_gettop(lua.L());
    try {
        f.Call<void>(std::string("input"));
        FAIL();
    } catch (const lua::Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("bad input"));
        EXPECT_THAT(e.what(), HasSubstr("stack traceback:"));
    }
    EXPECT_EQ(lua_gettop(lua.L()), top);
    // The same failure with the steps done by hand. There is no `EndPCall` after the throw because
    // a failing `PCall` has already removed what the call put on the stack.
    f.BeginPCall();
    f.Push(1);
    EXPECT_THROW(f.PCall(), lua::Error);
    EXPECT_EQ(lua_gettop(lua.L()), top) << "PCall ended the call itself";
}

TEST(LuaRefTest, ResultsAreReadWhileTheCallIsOpen) {
    testsupport::LuaHarness lua;
    lua.Run("function many() return 1, 'two', true end function none() end function nilOne() return nil end");
    lua::FunctionRef many = lua.State().GetFunction("many");
    const int top = lua_gettop(lua.L());
    // Results stay on the Lua stack between `PCall` and `EndPCall`, so they are read by their
    // position, counted from 1, before the call is ended.
    many.BeginPCall();
    many.PCall();
    EXPECT_EQ(many.ResultCount(), 3);
    EXPECT_EQ(many.Result<int>(1), 1);
    EXPECT_EQ(many.Result<std::string>(2), "two");
    EXPECT_TRUE(many.Result<bool>(3));
    // Asking past the last result throws but leaves the call open, so `EndPCall` is still due
    // afterwards.
    EXPECT_THROW(many.Result<int>(4), lua::Error);
    many.EndPCall();
    EXPECT_EQ(lua_gettop(lua.L()), top);

    // A result that cannot be converted must also end the call, which the stack check after each
    // case proves. Returning nothing and returning nil are told apart, and the number 1 is not
    // taken as true.
    const struct {
        const char* fn;
        const char* text;
    } cases[] = {
        {"none", "missing result #1"},
        {"nilOne", "bad result #1 (boolean expected, got nil)"},
        {"many", "bad result #1 (boolean expected, got number)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fn);
        try {
            lua.State().GetFunction(c.fn).Call<bool>();
            FAIL();
        } catch (const lua::Error& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.text));
        }
        EXPECT_EQ(lua_gettop(lua.L()), top);
    }
}

// A native function that calls back into the script function held by `g_recurse`.
lua::FunctionRef g_recurse;
// The result is copied into `r` before `EndPCall` because it sits on the stack until then. If
// `PCall` throws, `EndPCall` is skipped, which fits the protocol since the failed call has ended
// itself.
int Reenter(int n) {
    g_recurse.BeginPCall();
    g_recurse.Push(n);
    g_recurse.PCall();
    const int r = g_recurse.Result<int>();
    g_recurse.EndPCall();
    return r;
}

TEST(LuaRefTest, CallsOfOneFunctionNest) {
    testsupport::LuaHarness lua({.bind = [](lua::State& s) {
        lua::Registrar r(s);
        r.BeginModule();
        r.BeginStaticLib("Native");
        r.RegFunction("Reenter", lua::Function<&Reenter>);
        r.EndStaticLib();
        r.EndModule();
    }});
    // With n = 4 the calls go down to f(0) = 100 and add 1, 2, 3 and 4 on the way back: 101, 103,
    // 106, 110. A level that read another level's result would break the sum.
    lua.Run("function f(n) if n == 0 then return 100 end local inner = Native.Reenter(n - 1) return inner + n end");
    g_recurse = lua.State().GetFunction("f");
    const int top = lua_gettop(lua.L());
    EXPECT_EQ(g_recurse.Call<int>(4), 110) << "each level reads its own result";
    EXPECT_EQ(lua_gettop(lua.L()), top);
    // Here the native function is entered from a coroutine, which has a Lua stack of its own,
    // while `g_recurse` was taken outside it. f(2) gives 100 + 1 + 2 = 103.
    lua.Run(R"(
        expect_eq(coroutine.wrap(function() return Native.Reenter(2) end)(), 103, 'called back from inside a coroutine')
        result = nil
        coroutine.start(function() coroutine.step() result = Native.Reenter(1) end)
    )");
    // The routine is suspended in `coroutine.step()` and resumes during this beat, so its nested
    // call runs from inside the update. `result` is nil until then and f(1) makes it 101.
    lua.State().RaiseUpdateBeat(0.1, 0.1);
    lua.Run("expect_eq(result, 101, 'and from inside a routine')");
    EXPECT_EQ(lua_gettop(lua.L()), top);
    // The global outlives the harness of this test, so it is emptied while its state still exists.
    g_recurse.Reset();
}

TEST(LuaRefTest, TablesReadAndWriteRaw) {
    testsupport::LuaHarness lua;
    lua::TableRef t = lua.State().NewTable();
    t.Set("name", std::string("orv"));
    t.Set(1, 10);
    // Keys 1 and 2 make up the sequence that `Length` counts. The "name" entry is not part of it,
    // so the length is 2.
    t.Set(2, 20);
    EXPECT_EQ(t.Get<std::string>("name"), "orv");
    EXPECT_EQ(t.Get<int>(2), 20);
    EXPECT_EQ(t.Length(), 2);
    EXPECT_THROW(t.Get<int>("name"), lua::Error);
    // The comma operator runs the chunk first, so `count` exists by the time it is looked up.
    lua::FunctionRef count = (lua.Run("function count(t) return #t end"), lua.State().GetFunction("count"));
    EXPECT_EQ(count.Call<int>(t), 2) << "a table reference pushes its table";
}

}  // namespace
