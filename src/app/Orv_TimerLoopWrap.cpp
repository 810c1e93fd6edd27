/*
 * Exposes TimerLoop to Lua scripts as a class derived from engine::Behaviour, with three methods
 * and four read-only variables.
 */
#include "app/TimerLoop.h"
#include "lua/Bind.h"
#include "lua/Opaque.h"
#include "scripting/Wraps.h"

using Orv::TimerLoop;

namespace {

// The beats and the time record have no script class: scripts hold them as opaque values.
lua::Opaque<Orv::TimeEvent> UpdateBeat(TimerLoop& self) { return {self.UpdateBeat()}; }
lua::Opaque<Orv::TimeEvent> CoUpdateBeat(TimerLoop& self) { return {self.CoUpdateBeat()}; }
lua::Opaque<Orv::Time> Time(TimerLoop& self) { return {self.Time()}; }

}  // namespace

void Orv_TimerLoopWrap::Register(lua::Registrar& r) {
    r.BeginClass<TimerLoop, engine::Behaviour>("TimerLoop");
    r.RegFunction("Destroy", lua::Method<&TimerLoop::Destroy>);
    r.RegFunction("StopAllTimer", lua::Method<&TimerLoop::StopAllTimer>);
    r.RegFunction("ClearAllTimer", lua::Method<&TimerLoop::ClearAllTimer>);
    // The null third argument is the setter, so scripts can read these four values but get no way
    // to assign them; the last three go through the wrappers above, which make their results
    // opaque.
    r.RegVar("Instance", lua::Getter<&TimerLoop::Instance>, nullptr);
    r.RegVar("UpdateBeat", lua::Getter<&UpdateBeat>, nullptr);
    r.RegVar("CoUpdateBeat", lua::Getter<&CoUpdateBeat>, nullptr);
    r.RegVar("Time", lua::Getter<&Time>, nullptr);
    r.EndClass();
}
