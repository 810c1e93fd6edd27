// The camera touch as scripts see it (module Orv).
#include "engine/GameObject.h"
#include "lua/Bind.h"
#include "scripting/DelegateBridge.h"
#include "scripting/Wraps.h"
#include "tween/Tween.h"
#include "widgets/CameraTouch.h"

using Orv::CameraTouch;

// Binds the class between BeginClass and EndClass, with engine::Behaviour as its script base. The
// strings are the names scripts look up, so changing one breaks the scripts that use it even
// though the C++ still builds.
void Orv_CameraTouchWrap::Register(lua::Registrar& r) {
    r.BeginClass<CameraTouch, engine::Behaviour>("CameraTouch");
    r.RegFunction("LockTarget", lua::Method<&CameraTouch::LockTarget>);
    // Bound with lua::Function, not lua::Method as LockTarget is, so it is not called on a camera
    // touch instance.
    r.RegFunction("GetRootGameObjectByName", lua::Function<&CameraTouch::GetRootGameObjectByName>);
    // The limits are bound straight to the fields. Nothing here compares a minimum with its
    // maximum, so a script has to keep each pair in order itself.
    r.RegVar("minX", lua::Getter<&CameraTouch::minX>, lua::Setter<&CameraTouch::minX>);
    r.RegVar("maxX", lua::Getter<&CameraTouch::maxX>, lua::Setter<&CameraTouch::maxX>);
    r.RegVar("maxY", lua::Getter<&CameraTouch::maxY>, lua::Setter<&CameraTouch::maxY>);
    r.RegVar("minY", lua::Getter<&CameraTouch::minY>, lua::Setter<&CameraTouch::minY>);
    r.RegVar("minZ", lua::Getter<&CameraTouch::minZ>, lua::Setter<&CameraTouch::minZ>);
    r.RegVar("maxZ", lua::Getter<&CameraTouch::maxZ>, lua::Setter<&CameraTouch::maxZ>);
    r.RegVar("errorDistance", lua::Getter<&CameraTouch::errorDistance>, lua::Setter<&CameraTouch::errorDistance>);
    r.RegVar("isDragingSlider", lua::Getter<&CameraTouch::isDragingSlider>,
             lua::Setter<&CameraTouch::isDragingSlider>);
    // Assigning one of these three replaces the value held before.
    r.RegVar("touchDown", lua::Getter<&CameraTouch::touchDown>, lua::Setter<&CameraTouch::touchDown>);
    r.RegVar("touchUp", lua::Getter<&CameraTouch::touchUp>, lua::Setter<&CameraTouch::touchUp>);
    r.RegVar("touchCancel", lua::Getter<&CameraTouch::touchCancel>, lua::Setter<&CameraTouch::touchCancel>);
    r.RegVar("moveRatio", lua::Getter<&CameraTouch::moveRatio>, lua::Setter<&CameraTouch::moveRatio>);
    r.RegVar("scaleRatio", lua::Getter<&CameraTouch::scaleRatio>, lua::Setter<&CameraTouch::scaleRatio>);
    r.EndClass();
}
