#include "app/TimerLoop.h"
#include "lua/Bind.h"
#include "scripting/Wraps.h"

using Orv::TimerLoop;

void Orv_TimerLoopWrap::Register(lua::Registrar& r) {
    r.BeginClass<TimerLoop, engine::Behaviour>("TimerLoop");
    r.RegFunction("Destroy", lua::Method<&TimerLoop::Destroy>);
    r.RegFunction("StopAllTimer", lua::Method<&TimerLoop::StopAllTimer>);
    r.RegFunction("ClearAllTimer", lua::Method<&TimerLoop::ClearAllTimer>);
    r.RegVar("Instance", lua::Getter<&TimerLoop::Instance>, nullptr);
    r.EndClass();
}
