// The long-press repeater and the grey switch as scripts see them (module Orv).
#include "engine/assets/DataAssets.h"
#include "lua/Bind.h"
#include "scripting/Wraps.h"
#include "widgets/Grey.h"
#include "widgets/UILongTouch.h"

using Orv::Grey;
using Orv::UILongTouch;

void Orv_UILongTouchWrap::Register(lua::Registrar& r) {
    r.BeginClass<UILongTouch, engine::Behaviour>("UILongTouch");
    // Registering the pointer methods lets a script drive a press by hand, passing the events on
    // in the order in which the pointer would raise them.
    r.RegFunction("OnPointerDown", lua::Method<&UILongTouch::OnPointerDown>);
    r.RegFunction("OnPointerUp", lua::Method<&UILongTouch::OnPointerUp>);
    r.RegFunction("OnPointerExit", lua::Method<&UILongTouch::OnPointerExit>);
    r.RegVar("longPressTime", lua::Getter<&UILongTouch::longPressTime>, lua::Setter<&UILongTouch::longPressTime>);
    r.RegVar("pressInterval", lua::Getter<&UILongTouch::pressInterval>, lua::Setter<&UILongTouch::pressInterval>);
    r.RegVar("startLongPressTime", lua::Getter<&UILongTouch::startLongPressTime>,
             lua::Setter<&UILongTouch::startLongPressTime>);
    // Reading returns the member, but assigning goes through SetDelegate. Binding the setter to
    // the field, as for the neighbouring variables, would skip that method.
    r.RegVar("Delegate", lua::Getter<&UILongTouch::Delegate>, lua::Setter<&UILongTouch::SetDelegate>);
    // The three handlers are separate from Delegate and are assigned directly, so setting one
    // replaces just that one.
    r.RegVar("onLongClickEnterHandler", lua::Getter<&UILongTouch::onLongClickEnterHandler>,
             lua::Setter<&UILongTouch::onLongClickEnterHandler>);
    r.RegVar("onLongClickExectuteHandler", lua::Getter<&UILongTouch::onLongClickExectuteHandler>,
             lua::Setter<&UILongTouch::onLongClickExectuteHandler>);
    r.RegVar("onLongClickExitHandler", lua::Getter<&UILongTouch::onLongClickExitHandler>,
             lua::Setter<&UILongTouch::onLongClickExitHandler>);
    r.EndClass();
}

void Orv_GreyWrap::Register(lua::Registrar& r) {
    r.BeginClass<Grey, engine::Behaviour>("Grey");
    // The grey state is offered as a method pair rather than a variable: scripts must call SetGrey
    // to change it, and there is no field to assign.
    r.RegFunction("SetGrey", lua::Method<&Grey::SetGrey>);
    r.RegFunction("GetIsGrey", lua::Method<&Grey::GetIsGrey>);
    // Assigning replaces the value held by the component and does not itself call SetGrey.
    r.RegVar("greyMats", lua::Getter<&Grey::greyMats>, lua::Setter<&Grey::greyMats>);
    r.EndClass();
}
