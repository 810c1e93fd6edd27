/*
 * Binds the badge bridge, whose states travel from CRedDotStateCallBack through the run loop to
 * the action in OnRedChange.
 */
#include "lua/Bind.h"
#include "native/RedDotBrige.h"
#include "scripting/DelegateFactory.h"
#include "scripting/Wraps.h"

using Orv::RedDotBrige;

namespace {
// Returns a shared pointer, so the reader co-owns the action even if the slot is replaced later.
std::shared_ptr<Std::Action_string> OnRedChange(RedDotBrige& b) { return b.OnRedChange; }
// A null value switches reporting off, because RedEvent::Operate skips an empty action.
void SetOnRedChange(RedDotBrige& b, std::shared_ptr<Std::Action_string> v) { b.OnRedChange = std::move(v); }
}  // namespace

void Orv_RedDotBrigeWrap::Register(lua::Registrar& r) {
    r.BeginClass<RedDotBrige>("RedDotBrige");
    r.RegFunction("New", lua::New<lua::Ctor<RedDotBrige>>);
    r.RegVar("Instance", lua::Getter<&RedDotBrige::Instance>, nullptr);
    r.RegVar("OnRedChange", lua::Getter<&OnRedChange>, lua::Setter<&SetOnRedChange>);
    r.RegFunction("CRedDotStateCallBack", lua::Method<&RedDotBrige::CRedDotStateCallBack>);
    r.EndClass();
}
