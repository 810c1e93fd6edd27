#pragma once
// Pans and dollies a 3D camera by touch, inside a box: one finger pans, two fingers move the
// camera along its view (a held spread keeps moving it every frame). Tells scripts of presses
// and releases with the camera's own scene object; a touch over the UI is the UI's (its release
// is a cancel). Can fly the camera to a pose with a tween. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/GameObject.h"
#include "engine/Math.h"

namespace tween {
class Tween;
}

namespace Orv {

class CameraTouch : public engine::Behaviour {
public:
    ORV_CALLBACK_TYPE(TouchDelegate, "Orv.CameraTouch.TouchDelegate", void(std::shared_ptr<engine::GameObject> go));
    using LockCallback = engine::EventAction<engine::GameObject>;

    std::string GetTypeName() const override { return "CameraTouch"; }

    // The box of the camera's world position (the lower bound wins where a pair crosses).
    float minX = -700, maxX = 70;
    float minY = 35, maxY = 65;
    float minZ = -400, maxZ = 400;
    float errorDistance = 2;  // pixels of spread change a pinch ignores
    float moveRatio = 3;
    float scaleRatio = 30;
    // While set, every input is ignored (scripts set it while a slider is dragged).
    bool isDragingSlider = false;
    // Each may be null (no callback); each gets the camera's scene object.
    std::shared_ptr<TouchDelegate> touchDown;
    std::shared_ptr<TouchDelegate> touchUp;
    std::shared_ptr<TouchDelegate> touchCancel;

    // Flies the camera from where it is to `position` and the rotation of the Euler angles
    // `rotation` (degrees) over `t` seconds with the tween library's default ease; the tween has
    // the camera's transform as its target, so it stops with it. `callBack` (may be null) gets
    // the camera's object at the end. A `t` of 0 or less arrives at the next frame.
    std::shared_ptr<tween::Tween> LockTarget(const engine::Vector3& position, const engine::Vector3& rotation, float t,
                                             std::shared_ptr<LockCallback> callBack);
    // The first root object of the active scene named exactly `name` (objects kept across scene
    // loads and templates are not the scene's); null when none, and for a null name.
    static std::shared_ptr<engine::GameObject> GetRootGameObjectByName(const std::optional<std::string>& name);

    float beginDistance() const { return m_beginDistance; }
    float lockProgress() const { return lockTime; }

protected:
    void Update() override;

private:
    void Clamp(engine::Vector3& p) const;
    // Whether the first touch belongs to the UI this frame.
    bool FirstTouchOverUi();

    float m_beginDistance = 0;
    float lockTime = 0;
    // The finger the UI held in the last frame: the dispatcher lets a lifted finger go in the
    // same step that reports the lift, so its last frame reads as the UI's through this.
    std::optional<int32_t> m_uiFinger;
};

}  // namespace Orv
