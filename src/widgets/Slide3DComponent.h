#pragma once
// The hero carousel of a 3D scene: a horizontal drag that starts on the carousel slides the
// hero camera along its local x (half a screen of travel is 5.5 units); a release past 2.3 units
// switches to the neighbouring hero (scripts may veto it): the camera jumps to the far side and
// eases back to the centre along the designer's curves while the hero panel hides for m_flow
// seconds. A small release is a click. Without a camera its frames do nothing; without a panel
// the panel steps do nothing. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "engine/AnimationCurve.h"
#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/Math.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine
namespace delaycall {
class DelayedCall;
}

class Slide3DComponent : public engine::Behaviour {
public:
    ORV_CALLBACK_TYPE(SlideBegin, "Slide3DComponent.SlideBegin", void(int32_t leftOrRight));
    ORV_CALLBACK_TYPE(SlideEnd, "Slide3DComponent.SlideEnd", void());
    // Whether the carousel may switch in a direction.
    ORV_CALLBACK_TYPE(DelegateIsCanJump, "Slide3DComponent.DelegateIsCanJump", bool(int32_t dir));
    ORV_CALLBACK_TYPE(DelegateOnClick, "Slide3DComponent.DelegateOnClick", void());

    static constexpr float TOCENTERDISTANCE = 2.3f;

    std::string GetTypeName() const override { return "Slide3DComponent"; }

    std::shared_ptr<engine::Camera> m_heroCamera;
    float m_flow = 0;  // seconds the hero panel stays hidden after a switch
    // Shapes of the return to the centre; each may be null.
    std::shared_ptr<engine::AnimationCurve> m_CameraDamping;
    std::shared_ptr<engine::AnimationCurve> m_SwitchSpeed;
    std::shared_ptr<engine::Transform> heroPanel;

    // Write-only properties; each callback may be null (no callback).
    void SetOnSlideBegin(std::shared_ptr<SlideBegin> v) { m_slideBegin = std::move(v); }
    void SetOnSlideEnd(std::shared_ptr<SlideEnd> v) { m_slideEnd = std::move(v); }
    void SetIsCanJump(std::shared_ptr<DelegateIsCanJump> v) { m_isCanJump = std::move(v); }
    void SetOnClick(std::shared_ptr<DelegateOnClick> v) { m_onClick = std::move(v); }

    // The hero panel's local position becomes (posX, posY), its z kept.
    void SetHeroLocalPosY(float posX, float posY);
    // Hides the hero panel for m_flow seconds of game time (a new call restarts the wait).
    void OnHeroSelected();
    // Puts the camera at local (pos, 0, z) and starts its return to the centre from there.
    void SetCameraPosition(float pos);

    bool isDragging() const { return m_bBeginDrag; }
    bool isReturning() const { return m_bMoveToCenter; }
    bool endPending() const { return isEndInvoke; }

protected:
    void OnEnable() override { m_bBeginDrag = false; }
    void Update() override;

private:
    void Press(float x);
    void Release(float x);
    void Drag(const std::shared_ptr<engine::Transform>& camera);
    void ReturnToCentre(const std::shared_ptr<engine::Transform>& camera, float x);
    void Switch(float pos);

    bool m_bBeginDrag = false;
    bool m_bMoveToCenter = false;
    float m_curCameraToCenterPos = 0;
    float m_preMovePosX = 0;
    engine::Vector2 m_beginTouchPos;
    bool isEndInvoke = false;
    std::shared_ptr<delaycall::DelayedCall> timer;
    std::shared_ptr<SlideBegin> m_slideBegin;
    std::shared_ptr<SlideEnd> m_slideEnd;
    std::shared_ptr<DelegateIsCanJump> m_isCanJump;
    std::shared_ptr<DelegateOnClick> m_onClick;
};
