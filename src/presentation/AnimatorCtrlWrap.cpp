// The animator control as scripts see it (global table). Its callback constructors are
// registered by the binder in the same table.
#include "engine/Animator.h"
#include "lua/Bind.h"
#include "presentation/AnimatorCtrl.h"
#include "scripting/DelegateFactory.h"
#include "scripting/Wraps.h"

namespace {
// Fixes the layer at 0, so a script call with just a name runs self.Play(name, 0). It is a free
// function taking the control first because the binding below picks an overload from a set of such
// functions.
void PlayOnLayer0(AnimatorCtrl& self, const std::string& state) { self.Play(state, 0); }
void PlayOnLayer(AnimatorCtrl& self, const std::string& state, int layer) { self.Play(state, layer); }
}  // namespace

// The functions and variables registered between BeginClass and EndClass belong to the one script
// class AnimatorCtrl. Each string is the name scripts use, so changing one breaks the scripts that
// call it even though the C++ still builds.
void AnimatorCtrlWrap::Register(lua::Registrar& r) {
    r.BeginClass<AnimatorCtrl, engine::Behaviour>("AnimatorCtrl");
    r.RegFunction("StartShowAnim", lua::Method<&AnimatorCtrl::StartShowAnim>);
    r.RegFunction("playAni", lua::Method<&AnimatorCtrl::playAni>);
    r.RegFunction("StartHideAnim", lua::Method<&AnimatorCtrl::StartHideAnim>);
    r.RegFunction("CheckAnimatorIsPlaying", lua::Method<&AnimatorCtrl::CheckAnimatorIsPlaying>);
    // Any other count than a name, or a name and a layer, is the binding's argument error.
    r.RegFunction("Play", lua::ExtensionOverloads<&PlayOnLayer0, &PlayOnLayer>);
    r.RegFunction("PauseAni", lua::Method<&AnimatorCtrl::PauseAni>);
    // The string follows the member's spelling, and scripts have to use the same spelling.
    r.RegFunction("ResoureAni", lua::Method<&AnimatorCtrl::ResoureAni>);
    r.RegFunction("OnShowStartEvent", lua::Method<&AnimatorCtrl::OnShowStartEvent>);
    r.RegFunction("OnShowEndEvent", lua::Method<&AnimatorCtrl::OnShowEndEvent>);
    r.RegFunction("OnHideStartEvent", lua::Method<&AnimatorCtrl::OnHideStartEvent>);
    r.RegFunction("OnHideEndEvent", lua::Method<&AnimatorCtrl::OnHideEndEvent>);
    r.RegFunction("EventCallFunc", lua::Method<&AnimatorCtrl::EventCallFunc>);
    // The callbacks are registered as variables with both a getter and a setter, so scripts can
    // read them as well as assign them. The similarly named functions above, such as
    // OnShowStartEvent, are separate entries.
    r.RegVar("OnShowStart", lua::Getter<&AnimatorCtrl::OnShowStart>, lua::Setter<&AnimatorCtrl::OnShowStart>);
    r.RegVar("OnShowEnd", lua::Getter<&AnimatorCtrl::OnShowEnd>, lua::Setter<&AnimatorCtrl::OnShowEnd>);
    r.RegVar("OnHideStart", lua::Getter<&AnimatorCtrl::OnHideStart>, lua::Setter<&AnimatorCtrl::OnHideStart>);
    r.RegVar("OnHideEnd", lua::Getter<&AnimatorCtrl::OnHideEnd>, lua::Setter<&AnimatorCtrl::OnHideEnd>);
    r.RegVar("OnEventCall", lua::Getter<&AnimatorCtrl::OnEventCall>, lua::Setter<&AnimatorCtrl::OnEventCall>);
    r.RegVar("OnPlayEnd", lua::Getter<&AnimatorCtrl::OnPlayEnd>, lua::Setter<&AnimatorCtrl::OnPlayEnd>);
    r.EndClass();
}
