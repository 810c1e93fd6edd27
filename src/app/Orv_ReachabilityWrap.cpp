#include "app/Reachability.h"
#include "lua/Bind.h"
#include "scripting/Wraps.h"

using Orv::Reachability;

void Orv_ReachabilityWrap::Register(lua::Registrar& r) {
    r.BeginClass<Reachability, engine::Behaviour>("Reachability");
    r.RegFunction("Instance", lua::Function<&Reachability::Instance>);
    r.RegVar("CurNetStatus", lua::Getter<&Reachability::CurNetStatus>, nullptr);
    r.EndClass();
}
