// The zoom-and-pan scroll view as scripts see it (module Orv, base Engine.UI.ScrollRect).
#include "lua/Bind.h"
#include "lua/Stack.h"
#include "scripting/DelegateBridge.h"
#include "scripting/Wraps.h"
#include "widgets/GestureScrollRect.h"

using Orv::GestureScrollRect;

namespace {

// view:Viewport2Content() -> x, y
int Viewport2Content(lua_State* L) {
    // A raw Lua function reads its own arguments: index 1 is the view, the object before the colon
    // in the script call.
    auto view = lua::Check<std::shared_ptr<GestureScrollRect>>(L, 1);
    // A view that is no longer alive yields a default vector instead of being called, so the
    // script still receives two numbers.
    const engine::Vector2 p = engine::IsAlive(view) ? view->Viewport2Content() : engine::Vector2{};
    lua_pushnumber(L, p.x);
    lua_pushnumber(L, p.y);
    // The count tells Lua how many values on top of the stack are results. They come out in push
    // order, x and then y.
    return 2;
}

// A function pointer carries no default arguments, so each argument count needs a wrapper of its
// own. A script call with a transform and 0.5 lands in ScrollToBuild2, which leaves toScale and
// offsetX to the C++ call.
void ScrollToBuild1(GestureScrollRect& g, const std::shared_ptr<engine::Transform>& t) { g.ScrollToBuild(t); }
void ScrollToBuild2(GestureScrollRect& g, const std::shared_ptr<engine::Transform>& t, float reScale) {
    g.ScrollToBuild(t, reScale);
}
void ScrollToBuild3(GestureScrollRect& g, const std::shared_ptr<engine::Transform>& t, float reScale, float toScale) {
    g.ScrollToBuild(t, reScale, toScale);
}
// The longest form scripts can use. A further parameter would need another wrapper here and an
// entry in the overload list in Register.
void ScrollToBuild4(GestureScrollRect& g, const std::shared_ptr<engine::Transform>& t, float reScale, float toScale,
                    float offsetX) {
    g.ScrollToBuild(t, reScale, toScale, offsetX);
}

// Scripts see the ease as a plain integer, the numeric value of the tween::Ease enumerator, so
// reordering that enum would change what existing script numbers mean.
int FadeEase(GestureScrollRect& g) { return static_cast<int>(g.FadeScaleAnimaitonEase); }
void SetFadeEase(GestureScrollRect& g, int e) {
    // The cast below checks nothing, so the range is tested first. Setting 3 is stored, while 4 or
    // -1 throws before the field is touched and the former ease stays in force.
    if (e < 0 || e > 3) throw lua::Error("FadeScaleAnimaitonEase must be 0 to 3, got " + std::to_string(e));
    g.FadeScaleAnimaitonEase = static_cast<tween::Ease>(e);
}

}  // namespace

// Registers methods first and variables after them, all under the script base ScrollRect. Most
// entries bind a member directly; Viewport2Content, ScrollToBuild and FadeScaleAnimaitonEase go
// through the helpers above, because they need two results, several argument counts and a range
// check.
void Orv_GestureScrollRectWrap::Register(lua::Registrar& r) {
    r.BeginClass<GestureScrollRect, engine::ui::ScrollRect>("GestureScrollRect");
    // The pointer handlers are bound like ordinary methods, so a script that holds a pointer event
    // can pass it to the view itself.
    r.RegFunction("OnBeginDrag", lua::Method<&GestureScrollRect::OnBeginDrag>);
    r.RegFunction("OnDrag", lua::Method<&GestureScrollRect::OnDrag>);
    r.RegFunction("OnEndDrag", lua::Method<&GestureScrollRect::OnEndDrag>);
    r.RegFunction("Cancel", lua::Method<&GestureScrollRect::Cancel>);
    r.RegFunction("OnPointerExit", lua::Method<&GestureScrollRect::OnPointerExit>);
    r.RegFunction("OnPointerUp", lua::Method<&GestureScrollRect::OnPointerUp>);
    r.RegFunction("OnPointerClick", lua::Method<&GestureScrollRect::OnPointerClick>);
    r.RegFunction("SetScale", lua::Method<&GestureScrollRect::SetScale>);
    // A raw function's C++ type does not show whether it expects an object, so the member kind has
    // to be stated.
    r.RegFunction("Viewport2Content", lua::Raw<&Viewport2Content>, lua::MemberKind::Instance);
    r.RegFunction("ScrollToCenter", lua::Method<&GestureScrollRect::ScrollToCenter>);
    // The four wrappers share one script name and differ in how many arguments they take, from the
    // transform alone up to offsetX.
    r.RegFunction("ScrollToBuild",
                  lua::ExtensionOverloads<&ScrollToBuild1, &ScrollToBuild2, &ScrollToBuild3, &ScrollToBuild4>);
    r.RegFunction("ScrollToRevert", lua::Method<&GestureScrollRect::ScrollToRevert>);
    r.RegFunction("ScrollToByWorldXYZ", lua::Method<&GestureScrollRect::ScrollToByWorldXYZ>);
    r.RegFunction("ScrollToBuildRevert", lua::Method<&GestureScrollRect::ScrollToBuildRevert>);
    // Script names match by exact spelling, so this one and the two Rever names below must stay as
    // they are for scripts to find them.
    r.RegFunction("SaveReverPos", lua::Method<&GestureScrollRect::SaveReverPos>);
    r.RegFunction("ReverToOldPos", lua::Method<&GestureScrollRect::ReverToOldPos>);
    r.RegFunction("ReverToOldScale", lua::Method<&GestureScrollRect::ReverToOldScale>);
    r.RegFunction("SceneBlowUp", lua::Method<&GestureScrollRect::SceneBlowUp>);
    r.RegFunction("SceneShrink", lua::Method<&GestureScrollRect::SceneShrink>);
    r.RegFunction("SceneShrinkWorld", lua::Method<&GestureScrollRect::SceneShrinkWorld>);
    r.RegFunction("ScrollToCenterByWorldXYZ", lua::Method<&GestureScrollRect::ScrollToCenterByWorldXYZ>);
    r.RegFunction("ScrollWithInternal", lua::Method<&GestureScrollRect::ScrollWithInternal>);
    r.RegFunction("ScrollWithAnchoredPositon", lua::Method<&GestureScrollRect::ScrollWithAnchoredPositon>);
    r.RegFunction("ToContentLocalPosition", lua::Method<&GestureScrollRect::ToContentLocalPosition>);
    r.RegFunction("SetContentScale", lua::Method<&GestureScrollRect::SetContentScale>);
    // The same field is bound again below as CanDrag. A write through either name shows in the
    // other, and dropping one breaks the scripts that use it.
    r.RegVar("m_canDrag", lua::Getter<&GestureScrollRect::m_canDrag>, lua::Setter<&GestureScrollRect::m_canDrag>);
    r.RegVar("FadeScaleVal", lua::Getter<&GestureScrollRect::FadeScaleVal>, lua::Setter<&GestureScrollRect::FadeScaleVal>);
    r.RegVar("FadeScaleTime", lua::Getter<&GestureScrollRect::FadeScaleTime>,
             lua::Setter<&GestureScrollRect::FadeScaleTime>);
    r.RegVar("FadeScaleModifyPos", lua::Getter<&GestureScrollRect::FadeScaleModifyPos>,
             lua::Setter<&GestureScrollRect::FadeScaleModifyPos>);
    // Uses the integer helpers instead of the field itself, so a script write passes the range
    // check in SetFadeEase.
    r.RegVar("FadeScaleAnimaitonEase", lua::Getter<&FadeEase>, lua::Setter<&SetFadeEase>);
    // From here several script names differ from their fields, as ScrollPerUnit does from
    // m_scrollPerUnit. Renaming such a field means changing only the member pointers, not the
    // string.
    r.RegVar("ScrollPerUnit", lua::Getter<&GestureScrollRect::m_scrollPerUnit>,
             lua::Setter<&GestureScrollRect::m_scrollPerUnit>);
    r.RegVar("ScaleRatio", lua::Getter<&GestureScrollRect::m_scaleRatio>, lua::Setter<&GestureScrollRect::m_scaleRatio>);
    r.RegVar("CanDrag", lua::Getter<&GestureScrollRect::m_canDrag>, lua::Setter<&GestureScrollRect::m_canDrag>);
    r.RegVar("SmoothFake", lua::Getter<&GestureScrollRect::m_bSmoothFake>, lua::Setter<&GestureScrollRect::m_bSmoothFake>);
    r.RegVar("SmoothTime", lua::Getter<&GestureScrollRect::m_fSmoothTime>, lua::Setter<&GestureScrollRect::m_fSmoothTime>);
    r.RegVar("Velocity", lua::Getter<&GestureScrollRect::m_velocity>, lua::Setter<&GestureScrollRect::m_velocity>);
    r.RegVar("ClickEnable", lua::Getter<&GestureScrollRect::m_bClickEnable>,
             lua::Setter<&GestureScrollRect::m_bClickEnable>);
    // The callbacks are plain variables to scripts: assigning one replaces the previous callback
    // and does not add a second listener.
    r.RegVar("OnScrollToWorld", lua::Getter<&GestureScrollRect::OnScrollToWorld>,
             lua::Setter<&GestureScrollRect::OnScrollToWorld>);
    r.RegVar("OnScrollToCenter", lua::Getter<&GestureScrollRect::OnScrollToCenter>,
             lua::Setter<&GestureScrollRect::OnScrollToCenter>);
    r.RegVar("OnPositionChange", lua::Getter<&GestureScrollRect::OnPositionChange>,
             lua::Setter<&GestureScrollRect::OnPositionChange>);
    r.RegVar("OnScaleChange", lua::Getter<&GestureScrollRect::OnScaleChange>,
             lua::Setter<&GestureScrollRect::OnScaleChange>);
    r.RegVar("OnDragBegin", lua::Getter<&GestureScrollRect::OnDragBegin>, lua::Setter<&GestureScrollRect::OnDragBegin>);
    r.RegVar("OnDragEnd", lua::Getter<&GestureScrollRect::OnDragEnd>, lua::Setter<&GestureScrollRect::OnDragEnd>);
    r.RegVar("OnScrollAnimationEnd", lua::Getter<&GestureScrollRect::OnScrollAnimationEnd>,
             lua::Setter<&GestureScrollRect::OnScrollAnimationEnd>);
    r.RegVar("OnClick", lua::Getter<&GestureScrollRect::OnClick>, lua::Setter<&GestureScrollRect::OnClick>);
    r.RegVar("RenderMode", lua::Getter<&GestureScrollRect::RenderMode>, lua::Setter<&GestureScrollRect::RenderMode>);
    // Both limits are written directly to their fields. Setting one neither compares it with the
    // other nor rescales the content at that moment.
    r.RegVar("MaxScale", lua::Getter<&GestureScrollRect::MaxScale>, lua::Setter<&GestureScrollRect::MaxScale>);
    r.RegVar("MinScale", lua::Getter<&GestureScrollRect::MinScale>, lua::Setter<&GestureScrollRect::MinScale>);
    r.EndClass();
}
