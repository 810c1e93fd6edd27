// The UI root as scripts see it (global table).
#include "engine/Camera.h"
#include "engine/ui/EventSystem.h"
#include "lua/Bind.h"
#include "lua/Opaque.h"
#include "scripting/DelegateBridge.h"
#include "scripting/Wraps.h"
#include "widgets/UIRoot2d.h"

using Orv::UIRoot2d;

namespace {

// The camera and the event system have no script class: they cross as opaque values. A
// destroyed one reads as nil, as engine objects do.
template <class T>
lua::Opaque<T> Live(const std::shared_ptr<T>& object) {
    // The shared pointer can stay non-null after the engine has destroyed the object, so testing
    // the pointer alone is not enough. IsAlive decides, and a dead object goes out as an empty
    // pointer.
    return {engine::IsAlive(object) ? object : nullptr};
}

// The check runs again at each read and the field itself is left as it was, so a camera destroyed
// between two reads is live in the first and nil in the second.
lua::Opaque<engine::Camera> UiCamera(UIRoot2d& r) { return Live(r.uiCamera); }
// Stores the pointer without a liveness check. The getter checks instead, which also covers a
// camera destroyed after it was assigned.
void SetUiCamera(UIRoot2d& r, lua::Opaque<engine::Camera> v) { r.uiCamera = std::move(v.ptr); }
lua::Opaque<engine::EventSystem> EventSystemOf(UIRoot2d& r) { return Live(r.eventSystem); }
void SetEventSystem(UIRoot2d& r, lua::Opaque<engine::EventSystem> v) { r.eventSystem = std::move(v.ptr); }

}  // namespace

// The members go to the class opened last, so they have to stand between BeginClass and EndClass.
void UIRoot2dWrap::Register(lua::Registrar& r) {
    r.BeginClass<UIRoot2d, engine::Behaviour>("UIRoot2d");
    // Bound with lua::Function, since there is no root object to pass as first argument; the calls
    // below act on one and use lua::Method.
    r.RegFunction("GetInstance", lua::Function<&UIRoot2d::GetInstance>);
    r.RegFunction("SetBlack", lua::Method<&UIRoot2d::SetBlack>);
    r.RegFunction("EnableCameraBlackEdge", lua::Method<&UIRoot2d::EnableCameraBlackEdge>);
    r.RegFunction("SetFieldOfView", lua::Method<&UIRoot2d::SetFieldOfView>);
    r.RegFunction("DisplayBlackImage", lua::Method<&UIRoot2d::DisplayBlackImage>);
    r.RegFunction("WaitForSecondCallBack", lua::Method<&UIRoot2d::WaitForSecondCallBack>);
    r.RegFunction("WaitForEndFrameCallBack", lua::Method<&UIRoot2d::WaitForEndFrameCallBack>);
    r.RegFunction("WaitForFixedUpdateCallBack", lua::Method<&UIRoot2d::WaitForFixedUpdateCallBack>);
    r.RegFunction("SetDebugMode", lua::Method<&UIRoot2d::SetDebugMode>);
    r.RegFunction("CaptureScreen", lua::Method<&UIRoot2d::CaptureScreen>);
    // The layers are bound straight to their fields, so a script's write replaces the pointer at
    // once, with no hook in between.
    r.RegVar("rootLayer", lua::Getter<&UIRoot2d::rootLayer>, lua::Setter<&UIRoot2d::rootLayer>);
    r.RegVar("lowPriorityLayer", lua::Getter<&UIRoot2d::lowPriorityLayer>, lua::Setter<&UIRoot2d::lowPriorityLayer>);
    r.RegVar("midPriorityLayer", lua::Getter<&UIRoot2d::midPriorityLayer>, lua::Setter<&UIRoot2d::midPriorityLayer>);
    r.RegVar("highPriorityLayer", lua::Getter<&UIRoot2d::highPriorityLayer>, lua::Setter<&UIRoot2d::highPriorityLayer>);
    r.RegVar("highestPriorityLayer", lua::Getter<&UIRoot2d::highestPriorityLayer>,
             lua::Setter<&UIRoot2d::highestPriorityLayer>);
    // These two pass through the helper pairs above because their types have no script class to
    // bind the fields with.
    r.RegVar("uiCamera", lua::Getter<&UiCamera>, lua::Setter<&SetUiCamera>);
    r.RegVar("eventSystem", lua::Getter<&EventSystemOf>, lua::Setter<&SetEventSystem>);
    r.RegVar("black", lua::Getter<&UIRoot2d::black>, lua::Setter<&UIRoot2d::black>);
    r.RegVar("debugConsole", lua::Getter<&UIRoot2d::debugConsole>, lua::Setter<&UIRoot2d::debugConsole>);
    r.EndClass();
}
