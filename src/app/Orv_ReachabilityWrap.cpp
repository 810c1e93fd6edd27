/*
 * Exposes Reachability to scripts: the current status is read-only, and the two callback slots can
 * be read and replaced. The two delegate types are registered as constructor functions, so a
 * script can build a value of the right type for each slot.
 */
#include "app/Reachability.h"
#include "lua/Bind.h"
#include "scripting/DelegateFactory.h"
#include "scripting/Wraps.h"

using Orv::Reachability;

void Orv_ReachabilityWrap::Register(lua::Registrar& r) {
    r.BeginClass<Reachability, engine::Behaviour>("Reachability");
    // Registered as a function, so scripts must call Instance() and not read it as a property.
    r.RegFunction("Instance", lua::Function<&Reachability::Instance>);
    r.RegVar("CurNetStatus", lua::Getter<&Reachability::CurNetStatus>, nullptr);
    r.RegVar("DidStatusChangeCallback", lua::Getter<&Reachability::DidStatusChangeCallback>,
             lua::Setter<&Reachability::DidStatusChangeCallback>);
    r.RegVar("DidApplicationNotPauseCallback", lua::Getter<&Reachability::DidApplicationNotPauseCallback>,
             lua::Setter<&Reachability::DidApplicationNotPauseCallback>);
    r.RegFunction("DidStatusChange", Orv::ConstructCallback<Reachability::DidStatusChange>);
    r.RegFunction("DidApplicationNotPause", Orv::ConstructCallback<Reachability::DidApplicationNotPause>);
    r.EndClass();
}
