// The skeletal depth sorter as scripts see it (global table).
#include "engine/GameObject.h"
#include "lua/Bind.h"
#include "presentation/SpineObjSortCtrl.h"
#include "scripting/Wraps.h"

void SpineObjSortCtrlWrap::Register(lua::Registrar& r) {
    // engine::Behaviour is named as the base, and the members listed below are the sorter's own.
    r.BeginClass<SpineObjSortCtrl, engine::Behaviour>("SpineObjSortCtrl");
    r.RegFunction("AddSpineObj", lua::Method<&SpineObjSortCtrl::AddSpineObj>);
    r.RegFunction("RemoveSpineObj", lua::Method<&SpineObjSortCtrl::RemoveSpineObj>);
    r.RegVar("minSortingOrder", lua::Getter<&SpineObjSortCtrl::minSortingOrder>,
             lua::Setter<&SpineObjSortCtrl::minSortingOrder>);
    // A script can put a whole new list here without passing through AddSpineObj or
    // RemoveSpineObj, so work added to those two would not run.
    r.RegVar("spineObjList", lua::Getter<&SpineObjSortCtrl::spineObjList>, lua::Setter<&SpineObjSortCtrl::spineObjList>);
    r.EndClass();
}
