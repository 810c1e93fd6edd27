// The timer driver as scripts reach it: its beats and its time record are opaque values.
#include <gtest/gtest.h>

#include "FrameDriver.h"
#include "LuaHarness.h"
#include "app/TimerLoop.h"
#include "lua/Opaque.h"
#include "scripting/DelegateFactory.h"
#include "scripting/LuaBinder.h"

namespace {

TEST(TimerLoopScript, BeatsAndTimeAreOpaqueValuesThatKeepTheirIdentity) {
    testsupport::FrameDriver frames;
    // The bindings and the delegate factory are set up on the Lua state before the script runs.
    testsupport::LuaHarness lua{[](lua::State& s) {
        Orv::LuaBinder::Bind(s);
        Orv::DelegateFactory::Init();
    }};
    // Each read of a property must yield an equal value, and rawequal shows that Time gives the
    // very same userdata. The script leaves one beat in the global held for the C++ check that
    // follows.
    lua.Run(R"(
        local loop = Orv.TimerLoop.Instance
        local beat, co, time = loop.UpdateBeat, loop.CoUpdateBeat, loop.Time
        expect_eq(type(beat), "userdata")
        expect_eq(tostring(beat), "Orv.TimeEvent")
        expect_eq(tostring(co), "Orv.TimeEvent")
        expect_eq(tostring(time), "Orv.Time")
        expect_eq(beat == loop.UpdateBeat, true, "the same beat each read")
        expect_eq(rawequal(time, loop.Time), true)
        expect_eq(beat == co, false, "two beats")
        expect_error(function() return beat.Add end, "has no members")
        expect_error(function() loop.UpdateBeat = beat end, "read-only")
        held = beat
    )");
    auto loop = Orv::TimerLoop::Instance();
    lua_getglobal(lua.L(), "held");
    // Unwrapping the Lua value must give the same object that C++ holds, not a copy.
    EXPECT_EQ(lua::ToOpaque<Orv::TimeEvent>(lua.L(), -1), loop->UpdateBeat());
    // Removes the value that lua_getglobal pushed, so the stack is balanced again.
    lua_pop(lua.L(), 1);
}

}  // namespace
