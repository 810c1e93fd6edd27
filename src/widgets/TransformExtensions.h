#pragma once
// Framework members on the script classes of the engine's transform and component: positions,
// rotations and scales by plain numbers, getters that hand three numbers back (a script passes
// three placeholders for them), clearing children, parabolic flights as tweens, and a
// component's object switched on and off. The object is the first argument; a destroyed one
// is refused (std::runtime_error). Main thread only.
#include <memory>

#include "engine/Math.h"
#include "lua/Stack.h"

namespace engine {
class Component;
class RectTransform;
class Transform;
}  // namespace engine
namespace tween {
class Tween;
}
namespace lua {
class Registrar;
}

namespace Orv {

// An argument that stands for a result: any value, ignored.
struct Placeholder {};

class TransformExtensions {
public:
    using T = std::shared_ptr<engine::Transform>;
    static void SetLocalPositionXYZ(const T& t, float x, float y, float z);
    static void SetPositionXYZ(const T& t, float x, float y, float z);
    // Taken as given, not normalised.
    static void SetLocalRotation(const T& t, float x, float y, float z, float w);
    static void SetLocalEulerAngles(const T& t, float x, float y, float z);
    static void SetLocalScale(const T& t, float s);
    static void SetLocalScaleXYZ(const T& t, float x, float y, float z);
    // The x part of the local scale.
    static float GetLocalScale(const T& t);
    static engine::Vector3 GetLocalScaleXYZ(const T& t);
    static engine::Vector3 GetPositionXYZ(const T& t);
    static engine::Vector3 GetLocalPositionXYZ(const T& t);
    static engine::Vector3 TransformPointXYZ(const T& t, float x, float y, float z);
    // The same object as a rect transform; refused for a plain transform.
    static std::shared_ptr<engine::RectTransform> GetRectTransform(const T& t);
    // Every child object destroyed, the last child first: at the end of the frame, or at once.
    static void RemoveAllChildren(const T& t);
    static void RemoveAllChildrenImmediate(const T& t);
    // A parabolic flight to the target (in the parent's space) as a float tween over the
    // flight's time; the tween alone holds the flight.
    static std::shared_ptr<tween::Tween> DoTrajectoryWithTargetSpeedG(const T& t, const engine::Vector3& target,
                                                                      float speed, float g);
    static std::shared_ptr<tween::Tween> DoTrajectoryWithTargetDurationG(const T& t, const engine::Vector3& target,
                                                                         float duration, float g);

    static void RegisterMembers(lua::Registrar& r);
};

class ComponentExtensions {
public:
    static void SetActive(const std::shared_ptr<engine::Component>& c, bool active);
    // The object's own flag, whatever its parents.
    static bool ActiveSelf(const std::shared_ptr<engine::Component>& c);
    static void RegisterMembers(lua::Registrar& r);
};

}  // namespace Orv

template <>
struct lua::Traits<Orv::Placeholder> {
    static Orv::Placeholder Check(lua_State*, int) { return {}; }
    static bool Is(lua_State*, int) { return true; }
};
