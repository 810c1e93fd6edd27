// The beats and the routines that wait across frames, driven frame by frame as the looper does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "LuaHarness.h"
#include "lua/State.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Raises the Lua state's beats by hand and checks from scripts what ran, in which order and in
// which frame. Handlers are added in Lua to the three beat objects, while routines begun with
// coroutine.start are carried on by the update beat. Results stay in Lua globals between calls to
// Run, so a test can raise a beat and then look at them. Errors from handlers and routines reach
// C++ as lua::Error.
class LuaBeatTest : public ::testing::Test {
protected:
    // One frame: fixed step, update, late update.
    void Frame(double dt = 0.25) {
        lua.State().RaiseFixedUpdateBeat(0.02);
        // The second time is twice the first, so a handler that mixes up the two arguments is
        // noticed.
        lua.State().RaiseUpdateBeat(dt, dt * 2);
        lua.State().RaiseLateUpdateBeat();
    }
    testsupport::LuaHarness lua;
};

TEST_F(LuaBeatTest, BeatsCallTheirHandlersWithTheFrameTimes) {
    lua.Run(R"(
        calls = {}
        local obj = {name = 'obj'}
        function obj:OnUpdate(dt, udt) calls[#calls + 1] = self.name .. ' update ' .. dt .. ' ' .. udt end
        UpdateBeat:Add(obj.OnUpdate, obj)
        UpdateBeat:Add(function(dt) calls[#calls + 1] = 'plain ' .. dt end)
        LateUpdateBeat:Add(function() calls[#calls + 1] = 'late' end)
        FixedUpdateBeat:Add(function(fdt) calls[#calls + 1] = 'fixed ' .. fdt end)
    )");
    // The script adds its fixed handler last, yet it is called first: the order across beats comes
    // from the raises, and within a beat from the order of adding.
    Frame();
    lua.Run(R"(
        expect_eq(table.concat(calls, ','), 'fixed 0.02,obj update 0.25 0.5,plain 0.25,late')
        expect_eq(UpdateBeat:Count(), 2)
    )");
}

TEST_F(LuaBeatTest, HandlersAddedOrRemovedDuringARaise) {
    lua.Run(R"(
        seen = {}
        local function late() seen[#seen + 1] = 'added' end
        local function second() seen[#seen + 1] = 'second' end
        UpdateBeat:Add(function()
          seen[#seen + 1] = 'first'
          UpdateBeat:Remove(second)
          UpdateBeat:Add(late)
        end)
        UpdateBeat:Add(second)
    )");
    // A removal counts at once, so second never runs, while a handler added during the raise waits
    // for the next one. The next raise adds late again, but that copy too has to wait, so "added"
    // appears once.
    lua.State().RaiseUpdateBeat(0.1, 0.1);
    lua.Run("expect_eq(table.concat(seen, ','), 'first')");
    lua.State().RaiseUpdateBeat(0.1, 0.1);
    lua.Run("expect_eq(table.concat(seen, ','), 'first,first,added')");
}

TEST_F(LuaBeatTest, AFailingHandlerDoesNotStopTheOthers) {
    lua.Run(R"(
        ran = 0
        UpdateBeat:Add(function() error('first failure') end)
        UpdateBeat:Add(function() ran = ran + 1 end)
        UpdateBeat:Add(function() error('second failure') end)
    )");
    try {
        // The handlers all run before the first error is thrown; the later error goes to the log,
        // which is why exactly one entry is expected there.
        lua.State().RaiseUpdateBeat(0.1, 0.1);
        FAIL() << "the beat raises";
    } catch (const lua::Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("first failure"));
        EXPECT_THAT(e.what(), HasSubstr("stack traceback:"));
    }
    lua.Run("expect_eq(ran, 1)");
    ASSERT_EQ(lua.Logs().size(), 1u);
    EXPECT_THAT(lua.Logs()[0], HasSubstr("second failure"));
    EXPECT_THAT(lua.ErrorOf("UpdateBeat:Add(5)"), HasSubstr("UpdateBeat:Add expects a function, got number"));
}

TEST_F(LuaBeatTest, UpdateAndLateUpdateEndWithAReleaseStep) {
    lua.Run("function f() end function g() end UpdateBeat:Add(function() error('x') end)");
    // Resetting a handle only queues the release of its Lua reference; a release step at the end
    // of a beat carries it out.
    lua.State().GetFunction("f").Reset();
    ASSERT_EQ(lua.State().PendingReleases(), 1u);
    EXPECT_THROW(lua.State().RaiseUpdateBeat(0.1, 0.1), lua::Error);
    EXPECT_EQ(lua.State().PendingReleases(), 0u) << "even when the beat raised";
    lua.State().GetFunction("g").Reset();
    lua.State().RaiseLateUpdateBeat();
    EXPECT_EQ(lua.State().PendingReleases(), 0u);
}

TEST(LuaBeatNotStartedTest, BeatsBeforeTheStartOnlyRelease) {
    // Without the start the beat objects don't exist in Lua, so a raise has to do its release step
    // without touching them.
    testsupport::LuaHarness lua({.bind = {}, .openModules = false, .start = false});
    lua.Run("function f() end");
    lua.State().GetFunction("f").Reset();
    EXPECT_NO_THROW(lua.State().RaiseUpdateBeat(0.1, 0.1));
    EXPECT_NO_THROW(lua.State().RaiseFixedUpdateBeat(0.02));
    EXPECT_EQ(lua.State().PendingReleases(), 0u);
    lua.Run("expect_eq(UpdateBeat, nil)");
}

TEST_F(LuaBeatTest, RoutinesWaitAcrossFrames) {
    // Frames of 0.25 add up to 1.0 without rounding, so the timed wait ends in the fourth. The
    // stepping routine resumes in frame 1 and, after step(2), in frame 3. The third one resumes in
    // frame 2, the first after ready is set.
    lua.Run(R"(
        log = {}
        local function note(s) log[#log + 1] = s end
        timed = coroutine.start(function(tag)
          note(tag .. ' start')
          coroutine.wait(1.0)
          note('waited')
        end, 'timed')
        coroutine.start(function()
          coroutine.step()
          note('stepped 1')
          coroutine.step(2)
          note('stepped 3')
        end)
        ready = false
        coroutine.start(function()
          coroutine.waituntil(function() return ready end)
          note('until')
        end)
    )");
    lua.Run("expect_eq(table.concat(log, ','), 'timed start', 'runs to its first wait inside start')");
    Frame();  // 0.25
    lua.Run("expect_eq(table.concat(log, ','), 'timed start,stepped 1') ready = true");
    Frame();  // 0.5
    lua.Run("expect_eq(log[#log], 'until')");
    Frame();  // 0.75
    lua.Run("expect_eq(log[#log], 'stepped 3')");
    Frame();  // 1.0
    lua.Run("expect_eq(log[#log], 'waited')");
}

TEST_F(LuaBeatTest, ARoutineStartedDuringTheUpdateWaitsForTheNextFrame) {
    lua.Run(R"(
        steps = 0
        local once = false
        UpdateBeat:Add(function()
          if once then return end
          once = true
          coroutine.start(function() coroutine.step() steps = steps + 1 end)
        end)
    )");
    // The routine begins inside this raise and reaches its step there, but the same raise must not
    // resume it.
    lua.State().RaiseUpdateBeat(0.1, 0.1);
    lua.Run("expect_eq(steps, 0)");
    lua.State().RaiseUpdateBeat(0.1, 0.1);
    lua.Run("expect_eq(steps, 1)");
}

TEST_F(LuaBeatTest, StoppedRoutinesDoNotResume) {
    lua.Run(R"(
        resumed = false
        local co = coroutine.start(function() coroutine.wait(0.1) resumed = true end)
        coroutine.stop(co)
        coroutine.stop(nil)
    )");
    Frame();
    Frame();
    lua.Run("expect_eq(resumed, false)");
}

TEST_F(LuaBeatTest, RoutineErrorsSurfaceFromTheUpdate) {
    lua.Run(R"(
        coroutine.start(function()
          coroutine.step()
          local function deep() error('routine broke') end
          deep()
        end)
    )");
    try {
        // The routine fails on resuming, so the error comes out of the raise. The name deep can
        // only come from the routine's own stack, not from that of the caller.
        lua.State().RaiseUpdateBeat(0.1, 0.1);
        FAIL();
    } catch (const lua::Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("routine broke"));
        EXPECT_THAT(e.what(), HasSubstr("deep")) << "with the routine's own stack";
    }
    EXPECT_NO_THROW(lua.State().RaiseUpdateBeat(0.1, 0.1)) << "a failed routine is gone";
    // An error before the first wait comes straight out of coroutine.start, as that part runs
    // inside the call.
    EXPECT_THAT(lua.ErrorOf("coroutine.start(function() error('at once') end)"), HasSubstr("at once"));
    EXPECT_THAT(lua.ErrorOf("coroutine.wait(1)"), HasSubstr("coroutine.wait must be called inside a routine"));
    // A plain coroutine made by wrap is not enough: waiting works only in one begun by
    // coroutine.start.
    EXPECT_THAT(lua.ErrorOf("coroutine.wrap(function() coroutine.step() end)()"),
                HasSubstr("coroutine.step must be called inside a routine"));
}

}  // namespace
