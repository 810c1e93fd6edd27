// The input handlers as scripts see them: drags, clicks with hand-on, drag copies, drops, the
// back key (module Orv), click-or-long-press, collider mouse events and pointer ray hits
// (global).
#include "engine/Camera.h"
#include "engine/ui/RectTransformUtility.h"
#include "lua/Bind.h"
#include "lua/Stack.h"
#include "scripting/DelegateBridge.h"
#include "scripting/Wraps.h"
#include "widgets/AccelerationUI.h"
#include "widgets/Drag.h"
#include "widgets/LongPressOrClickEventTrigger.h"
#include "widgets/MonuseEvent.h"
#include "widgets/RayCastHitControl.h"
#include "widgets/UIClickHandler.h"
#include "widgets/UIDragHandler.h"
#include "widgets/UIDragable.h"
#include "widgets/UIDropable.h"
#include "widgets/UIKeyHandler.h"

using namespace Orv;
using engine::PointerEventData;
using engine::RectTransform;

namespace {

// handler:PointToLocalPointInRectangle(eventData, rectTransform, _, _) -> x, y: the pointer's
// screen position in the rectangle's local space through the main camera; (0, 0) off its plane
// or for a missing event or rectangle.
int PointToLocalPointInRectangle(lua_State* L) {
    // Index 1 is the handler the script called on and is not read, which is why one function can
    // serve two classes. Indexes 4 and 5 are accepted and ignored.
    auto e = lua::Check<std::shared_ptr<PointerEventData>>(L, 2);
    auto rect = lua::Check<std::shared_ptr<RectTransform>>(L, 3);
    // Starting from zero gives the result for a missing event or a dead rectangle, since the
    // condition below then stops before the conversion runs.
    engine::Vector2 local{0, 0};
    if (e && engine::IsAlive(rect) &&
        !engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, e->position, engine::Camera::main(), local))
        local = {0, 0};
    // The push order is the order in which the script receives the values, and the returned 2
    // tells Lua how many there are: a local point of (12, -5) arrives as x = 12, y = -5.
    lua_pushnumber(L, local.x);
    lua_pushnumber(L, local.y);
    return 2;
}

}  // namespace

void Orv_DragWrap::Register(lua::Registrar& r) {
    r.BeginClass<Drag, engine::Behaviour>("Drag");
    // The handler methods are exposed as well as the callbacks, so a script can pass an event on
    // to the component itself. Method and callback names must stay different, as they share one
    // class table: OnDrag is the method, OnDraging the callback.
    r.RegFunction("OnDrag", lua::Method<&Drag::OnDrag>);
    r.RegFunction("OnBeginDrag", lua::Method<&Drag::OnBeginDrag>);
    r.RegFunction("OnEndDrag", lua::Method<&Drag::OnEndDrag>);
    r.RegFunction("OnPointerClick", lua::Method<&Drag::OnPointerClick>);
    // Getter and setter name the same member, so assigning from a script replaces the callback
    // held there, with no accessor in between. The other three callbacks work the same way.
    r.RegVar("OnDraging", lua::Getter<&Drag::OnDraging>, lua::Setter<&Drag::OnDraging>);
    r.RegVar("OnDragBegin", lua::Getter<&Drag::OnDragBegin>, lua::Setter<&Drag::OnDragBegin>);
    r.RegVar("OnDragEnd", lua::Getter<&Drag::OnDragEnd>, lua::Setter<&Drag::OnDragEnd>);
    r.RegVar("OnClick", lua::Getter<&Drag::OnClick>, lua::Setter<&Drag::OnClick>);
    r.EndClass();
}

void Orv_UIClickHandlerWrap::Register(lua::Registrar& r) {
    r.BeginClass<UIClickHandler, engine::Behaviour>("UIClickHandler");
    r.RegFunction("OnPointerClick", lua::Method<&UIClickHandler::OnPointerClick>);
    // A raw function has the plain signature int(lua_State*), which says nothing about an object,
    // so MemberKind::Instance has to state that it is called on one. Its arguments are read from
    // the stack by the function itself.
    r.RegFunction("PointToLocalPointInRectangle", lua::Raw<&PointToLocalPointInRectangle>, lua::MemberKind::Instance);
    // Both pass switches are plain members, so a change from a script runs no further code at the
    // moment of assignment.
    r.RegVar("enableEventPass", lua::Getter<&UIClickHandler::enableEventPass>,
             lua::Setter<&UIClickHandler::enableEventPass>);
    r.RegVar("EnablePassAll", lua::Getter<&UIClickHandler::EnablePassAll>, lua::Setter<&UIClickHandler::EnablePassAll>);
    r.RegVar("OnUIClick", lua::Getter<&UIClickHandler::OnUIClick>, lua::Setter<&UIClickHandler::OnUIClick>);
    r.EndClass();
}

void Orv_UIDragHandlerWrap::Register(lua::Registrar& r) {
    r.BeginClass<UIDragHandler, engine::Behaviour>("UIDragHandler");
    r.RegFunction("OnBeginDrag", lua::Method<&UIDragHandler::OnBeginDrag>);
    r.RegFunction("OnDrag", lua::Method<&UIDragHandler::OnDrag>);
    r.RegFunction("OnEndDrag", lua::Method<&UIDragHandler::OnEndDrag>);
    // The same raw function as on UIClickHandler, registered again because the two classes both
    // derive straight from Behaviour here and share no base that could carry it.
    r.RegFunction("PointToLocalPointInRectangle", lua::Raw<&PointToLocalPointInRectangle>, lua::MemberKind::Instance);
    r.RegVar("OnUIBeginDrag", lua::Getter<&UIDragHandler::OnUIBeginDrag>, lua::Setter<&UIDragHandler::OnUIBeginDrag>);
    r.RegVar("OnUIDrag", lua::Getter<&UIDragHandler::OnUIDrag>, lua::Setter<&UIDragHandler::OnUIDrag>);
    r.RegVar("OnUIEndDrag", lua::Getter<&UIDragHandler::OnUIEndDrag>, lua::Setter<&UIDragHandler::OnUIEndDrag>);
    r.EndClass();
}

void Orv_UIDragableWrap::Register(lua::Registrar& r) {
    r.BeginClass<UIDragable, engine::Behaviour>("UIDragable");
    r.RegFunction("OnBeginDrag", lua::Method<&UIDragable::OnBeginDrag>);
    r.RegFunction("OnDrag", lua::Method<&UIDragable::OnDrag>);
    r.RegFunction("OnEndDrag", lua::Method<&UIDragable::OnEndDrag>);
    // The next three are object references and the two after them callbacks. All five are written
    // straight into the component, so a script may set them in whatever order suits it.
    r.RegVar("copyPrefab", lua::Getter<&UIDragable::copyPrefab>, lua::Setter<&UIDragable::copyPrefab>);
    r.RegVar("container", lua::Getter<&UIDragable::container>, lua::Setter<&UIDragable::container>);
    r.RegVar("renderCam", lua::Getter<&UIDragable::renderCam>, lua::Setter<&UIDragable::renderCam>);
    r.RegVar("beginHandler", lua::Getter<&UIDragable::beginHandler>, lua::Setter<&UIDragable::beginHandler>);
    r.RegVar("endHandler", lua::Getter<&UIDragable::endHandler>, lua::Setter<&UIDragable::endHandler>);
    r.EndClass();
}

void Orv_UIDropableWrap::Register(lua::Registrar& r) {
    r.BeginClass<UIDropable, engine::Behaviour>("UIDropable");
    r.RegFunction("OnPointerEnter", lua::Method<&UIDropable::OnPointerEnter>);
    r.RegFunction("OnDrop", lua::Method<&UIDropable::OnDrop>);
    r.RegFunction("OnPointerExit", lua::Method<&UIDropable::OnPointerExit>);
    // Callback names end in Handler and method names start with On, which keeps the two groups
    // apart in the class table.
    r.RegVar("enterHandler", lua::Getter<&UIDropable::enterHandler>, lua::Setter<&UIDropable::enterHandler>);
    r.RegVar("exitHandler", lua::Getter<&UIDropable::exitHandler>, lua::Setter<&UIDropable::exitHandler>);
    r.RegVar("dropHandler", lua::Getter<&UIDropable::dropHandler>, lua::Setter<&UIDropable::dropHandler>);
    r.EndClass();
}

void Orv_UIKeyHandlerWrap::Register(lua::Registrar& r) {
    r.BeginClass<UIKeyHandler, engine::Behaviour>("UIKeyHandler");
    // The callback is the whole script surface of this class: no method is registered, so scripts
    // can react to the key but cannot trigger the handling through this binding.
    r.RegVar("OnUIKeyEscapeCallback", lua::Getter<&UIKeyHandler::OnUIKeyEscapeCallback>,
             lua::Setter<&UIKeyHandler::OnUIKeyEscapeCallback>);
    r.EndClass();
}

void LongPressOrClickEventTriggerWrap::Register(lua::Registrar& r) {
    using T = LongPressOrClickEventTrigger;
    r.BeginClass<T, engine::Behaviour>("LongPressOrClickEventTrigger");
    r.RegFunction("OnPointerDown", lua::Method<&T::OnPointerDown>);
    r.RegFunction("OnPointerUp", lua::Method<&T::OnPointerUp>);
    r.RegFunction("OnPointerExit", lua::Method<&T::OnPointerExit>);
    r.RegFunction("OnPointerClick", lua::Method<&T::OnPointerClick>);
    r.RegVar("durationThreshold", lua::Getter<&T::durationThreshold>, lua::Setter<&T::durationThreshold>);
    // The three lower-case events are read-only: a script can fetch the event object but not put
    // another in its place.
    r.RegVar("onLongPress", lua::Getter<&T::onLongPress>, nullptr);
    r.RegVar("onClick", lua::Getter<&T::onClick>, nullptr);
    r.RegVar("onLongPressExit", lua::Getter<&T::onLongPressExit>, nullptr);
    // These three are separate members that scripts may assign. Lua names are case-sensitive, so
    // onClick above and OnClick below are two different entries, and mixing them up turns an
    // assignment into a write to a read-only variable.
    r.RegVar("OnLongPressBegin", lua::Getter<&T::OnLongPressBegin>, lua::Setter<&T::OnLongPressBegin>);
    r.RegVar("OnClick", lua::Getter<&T::OnClick>, lua::Setter<&T::OnClick>);
    r.RegVar("OnLongPressExit", lua::Getter<&T::OnLongPressExit>, lua::Setter<&T::OnLongPressExit>);
    r.EndClass();
}

void Orv_AccelerationUIWrap::Register(lua::Registrar& r) {
    r.BeginClass<AccelerationUI, engine::Behaviour>("AccelerationUI");
    // The one action among the members; the rest are plain values that take effect when the
    // component next reads them.
    r.RegFunction("EnableGyro", lua::Method<&AccelerationUI::EnableGyro>);
    r.RegVar("tsf", lua::Getter<&AccelerationUI::tsf>, lua::Setter<&AccelerationUI::tsf>);
    r.RegVar("sensitive", lua::Getter<&AccelerationUI::sensitive>, lua::Setter<&AccelerationUI::sensitive>);
    r.RegVar("maxOffsetDisX", lua::Getter<&AccelerationUI::maxOffsetDisX>, lua::Setter<&AccelerationUI::maxOffsetDisX>);
    r.RegVar("maxOffsetDisY", lua::Getter<&AccelerationUI::maxOffsetDisY>, lua::Setter<&AccelerationUI::maxOffsetDisY>);
    r.RegVar("initPos", lua::Getter<&AccelerationUI::initPos>, lua::Setter<&AccelerationUI::initPos>);
    r.RegVar("fTimeScale", lua::Getter<&AccelerationUI::fTimeScale>, lua::Setter<&AccelerationUI::fTimeScale>);
    r.RegVar("fSmoothTime", lua::Getter<&AccelerationUI::fSmoothTime>, lua::Setter<&AccelerationUI::fSmoothTime>);
    r.EndClass();
}

void MonuseEventWrap::Register(lua::Registrar& r) {
    using T = MonuseEvent;
    r.BeginClass<T, engine::Behaviour>("MonuseEvent");
    // The component raises a callback with itself as first argument and parm as second. A callback
    // left null is skipped, so scripts set just those they need.
    r.RegVar("OnEnter", lua::Getter<&T::OnEnter>, lua::Setter<&T::OnEnter>);
    r.RegVar("OnOver", lua::Getter<&T::OnOver>, lua::Setter<&T::OnOver>);
    r.RegVar("OnExit", lua::Getter<&T::OnExit>, lua::Setter<&T::OnExit>);
    // OnDown also takes part in click detection: a press arms OnClick only when OnDown is set, so
    // a script that relies on OnClick has to supply both.
    r.RegVar("OnDown", lua::Getter<&T::OnDown>, lua::Setter<&T::OnDown>);
    r.RegVar("OnUp", lua::Getter<&T::OnUp>, lua::Setter<&T::OnUp>);
    r.RegVar("OnDrag", lua::Getter<&T::OnDrag>, lua::Setter<&T::OnDrag>);
    // Raised on release, right after OnUp, if the press was armed and the pointer has not left the
    // collider since. OnUpAsButton below does not depend on that arming.
    r.RegVar("OnClick", lua::Getter<&T::OnClick>, lua::Setter<&T::OnClick>);
    r.RegVar("OnUpAsButton", lua::Getter<&T::OnUpAsButton>, lua::Setter<&T::OnUpAsButton>);
    r.RegVar("cameraPostion", lua::Getter<&T::cameraPostion>, lua::Setter<&T::cameraPostion>);
    r.RegVar("cameraRotation", lua::Getter<&T::cameraRotation>, lua::Setter<&T::cameraRotation>);
    r.RegVar("CameraPostionForScreenCenter", lua::Getter<&T::CameraPostionForScreenCenter>,
             lua::Setter<&T::CameraPostionForScreenCenter>);
    r.RegVar("CameraRotationForScreenCenter", lua::Getter<&T::CameraRotationForScreenCenter>,
             lua::Setter<&T::CameraRotationForScreenCenter>);
    // Handed to each raised callback unchanged, which lets several components share one script
    // function and still be told apart.
    r.RegVar("parm", lua::Getter<&T::parm>, lua::Setter<&T::parm>);
    // While true, the callbacks are held back as long as the first touch is over a UI object. It
    // has no effect when there is no touch, as with a plain mouse.
    r.RegVar("checkPointerOverGameObject", lua::Getter<&T::checkPointerOverGameObject>,
             lua::Setter<&T::checkPointerOverGameObject>);
    r.EndClass();
}

void RayCastHitControlWrap::Register(lua::Registrar& r) {
    using T = RayCastHitControl;
    r.BeginClass<T, engine::Behaviour>("RayCastHitControl");
    // Rays are cast through this camera, and the component does nothing in a frame where it is
    // null or destroyed.
    r.RegVar("Camera", lua::Getter<&T::Camera>, lua::Setter<&T::Camera>);
    // The three callbacks receive the game object that was hit and are not called when the ray
    // hits nothing.
    r.RegVar("OnDownHit", lua::Getter<&T::OnDownHit>, lua::Setter<&T::OnDownHit>);
    r.RegVar("OnUpHit", lua::Getter<&T::OnUpHit>, lua::Setter<&T::OnUpHit>);
    // On a release that counts as a click, OnUpHit runs first and this second, both with the same
    // object.
    r.RegVar("OnClickHit", lua::Getter<&T::OnClickHit>, lua::Setter<&T::OnClickHit>);
    r.EndClass();
}
