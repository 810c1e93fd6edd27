// The skeleton centre offset as scripts see it (module Orv).
#include "lua/Bind.h"
#include "presentation/SpineObjSortCtrl.h"
#include "scripting/Wraps.h"

void Orv_SpineCenterWrap::Register(lua::Registrar& r) {
    r.BeginClass<Orv::SpineCenter, engine::Behaviour>("SpineCenter");
    r.RegVar("x", lua::Getter<&Orv::SpineCenter::x>, lua::Setter<&Orv::SpineCenter::x>);
    r.RegVar("y", lua::Getter<&Orv::SpineCenter::y>, lua::Setter<&Orv::SpineCenter::y>);
    r.EndClass();
}
