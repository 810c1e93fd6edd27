#pragma once
// A scroll view driven by pan and pinch gestures (a world map view): one finger pans the
// content, two fingers scale it, a tap reports a point of the content, and scripts centre the
// content on a world object, fly to it while zooming, revert to a saved pose and play zoom
// animations. Reports scrolling, scaling, drags and clicks to scripts through eight callbacks.
//
// Layout (set on the template): the content is a child of the viewport, anchored at the
// viewport's centre with its pivot at its own centre, so that its anchored position is the
// offset of its centre from the viewport's centre; the viewport's pivot is its top-left corner.
// The content is scaled uniformly; its x scale is the current scale. Screen and world
// conversions go through the main camera.
//
// Pointers: the first accepted pointer starts the base scroll view's drag (a pan); a second
// turns the gesture into a pinch (the scale follows the distance between the two against the
// distance when the pinch began); a third suspends both; more are not accepted. The base's
// enable and disable work never runs (both are empty here).
//
// Without a content rectangle moves, scale changes, centring and conversions do nothing (zero
// results) and raise nothing; a tap still raises OnClick(0, 0). A divisor of 0 or a non-finite
// one (a scale of 0) leaves the stored position alone. Tweens the view started are stopped,
// uncompleted, when it is destroyed. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/Delegate.h"
#include "engine/ui/ScrollRect.h"
#include "tween/Tween.h"

namespace tween {
class Sequence;
}

namespace Orv {

class GestureScrollRect : public engine::ui::ScrollRect,
                          public engine::ui::IPointerExitHandler,
                          public engine::ui::IPointerUpHandler,
                          public engine::ui::IPointerClickHandler {
public:
    ORV_CALLBACK_TYPE(OnScrollToWorldDelegate, "Orv.GestureScrollRect.OnScrollToWorldDelegate", void(float x, float y));
    ORV_CALLBACK_TYPE(OnScrollToCenterDelegate, "Orv.GestureScrollRect.OnScrollToCenterDelegate", void());
    ORV_CALLBACK_TYPE(OnPositionChangeDelegate, "Orv.GestureScrollRect.OnPositionChangeDelegate", bool());
    ORV_CALLBACK_TYPE(OnScaleChangeDelegate, "Orv.GestureScrollRect.OnScaleChangeDelegate", void());
    ORV_CALLBACK_TYPE(OnDragBeginDelegate, "Orv.GestureScrollRect.OnDragBeginDelegate", void());
    ORV_CALLBACK_TYPE(OnDragEndDelegate, "Orv.GestureScrollRect.OnDragEndDelegate", void());
    ORV_CALLBACK_TYPE(OnScrollAnimationDelegate, "Orv.GestureScrollRect.OnScrollAnimationDelegate", void());
    ORV_CALLBACK_TYPE(OnClickDelegate, "Orv.GestureScrollRect.OnClickDelegate", void(float x, float y));

    using PointerEventPtr = engine::ui::PointerEventPtr;

    std::string GetTypeName() const override { return "GestureScrollRect"; }

    // Each may be null (no callback).
    std::shared_ptr<OnScrollToWorldDelegate> OnScrollToWorld;
    std::shared_ptr<OnScrollToCenterDelegate> OnScrollToCenter;
    std::shared_ptr<OnPositionChangeDelegate> OnPositionChange;
    std::shared_ptr<OnScaleChangeDelegate> OnScaleChange;
    std::shared_ptr<OnDragBeginDelegate> OnDragBegin;
    std::shared_ptr<OnDragEndDelegate> OnDragEnd;
    std::shared_ptr<OnScrollAnimationDelegate> OnScrollAnimationEnd;
    std::shared_ptr<OnClickDelegate> OnClick;

    // Tuning.
    float m_errorDistance = 10;  // pinch dead zone, pixels
    float m_scaleRatio = 0.7f;   // pinch gain
    float m_scrollPerUnit = 0.03f;
    bool m_bSmoothFake = false;
    float m_fSmoothTime = 0.1f;
    engine::Vector3 m_velocity;
    bool m_bClickEnable = true;
    float MaxScale = 1, MinScale = 1;
    // Stored for scripts only.
    bool m_canDrag = true;
    float FadeScaleVal = 0.2f;
    float FadeScaleTime = 2;
    bool FadeScaleModifyPos = true;
    tween::Ease FadeScaleAnimaitonEase = tween::Ease::Linear;
    int32_t RenderMode = 0;

    // Gesture state (read by tests and scripts through the properties).
    bool isAnimation = false;
    const std::vector<PointerEventPtr>& touches() const { return m_touches; }
    bool panning() const { return m_dragging; }
    float beginDistance() const { return m_beginDistance; }
    float beginScale() const { return m_beginScale; }
    engine::Vector3 anchorPositionWithoutScale() const { return m_anchorPositionWithoutScale; }
    bool endDragOperator() const { return m_endDragOperator; }
    bool centring() const { return m_moveCenterSequence != nullptr; }

    void OnBeginDrag(const PointerEventPtr& eventData) override;
    void OnDrag(const PointerEventPtr& eventData) override;
    void OnEndDrag(const PointerEventPtr& eventData) override;
    void Cancel();
    void OnPointerExit(const PointerEventPtr&) override {}
    void OnPointerUp(const PointerEventPtr&) override {}
    void OnPointerClick(const PointerEventPtr& eventData) override;

    void SetScale(float scale);
    // The content-local point under the viewport's top-left corner.
    engine::Vector2 Viewport2Content() const;
    void ScrollToCenter(const std::shared_ptr<engine::Transform>& target);
    void ScrollToBuild(const std::shared_ptr<engine::Transform>& target, float reScale = 0, float toScale = 2,
                       float offsetX = -140);
    void ScrollToRevert(const std::shared_ptr<engine::Transform>& target);
    void ScrollToByWorldXYZ(float x, float y, float z, float offsetX, float offsetY, float scaleValue, float scaleTime);
    void ScrollToBuildRevert(float x, float y, float z);
    void SaveReverPos();
    void ReverToOldPos();
    void ReverToOldScale();
    void SceneBlowUp(float endScaleValue, float time);
    void SceneShrink(float endScaleValue, float time);
    void SceneShrinkWorld(float endScaleValue, float time, bool isZoomIn);
    void ScrollToCenterByWorldXYZ(float x, float y, float z, bool withAnimate);
    void ScrollWithInternal(float x, float y);
    void ScrollWithAnchoredPositon(float x, float y);
    engine::Vector2 ToContentLocalPosition(const std::shared_ptr<engine::Transform>& target) const;
    void SetContentScale(float) {}

    float CurrentScale() const;
    // The anchored position for the unscaled position `a` at scale `s`, kept inside the
    // viewport (the unclamped a x s without a content or viewport).
    engine::Vector3 Clamp(float s, const engine::Vector3& a) const;

protected:
    void Awake() override;
    void OnEnable() override {}
    void OnDisable() override {}
    void LateUpdate() override;
    void OnDestroy() override;

private:
    std::shared_ptr<GestureScrollRect> Self();
    bool HasContent() const;
    void ScaleRequest(float request);
    // Stops the animated centring without its callback; whether the field held one.
    bool StopCentring();
    // The anchored position bringing a world point to the viewport's centre at the current
    // scale, plus an offset; false when the point cannot be placed.
    bool TargetFor(const engine::Vector3& world, const engine::Vector2& offset, engine::Vector3& target) const;
    // m_anchorPositionWithoutScale from the content's position and m_beginScale.
    void StoreUnscaledPosition();
    // A sequence tweening the content's position and scale together, owned by this view.
    std::shared_ptr<tween::Sequence> MoveAndScale(const engine::Vector3& position, float scale, float seconds);
    engine::Vector2 ScreenToContent(const engine::Vector2& screen) const;
    void OnValueChanged();
    int AcceptedIndex(const PointerEventPtr& e) const;

    std::vector<PointerEventPtr> m_touches;
    bool m_dragging = false;
    float m_beginDistance = 0;
    float m_beginScale = 1;
    engine::Vector3 m_anchorPositionWithoutScale;
    bool m_endDragOperator = false;
    std::shared_ptr<tween::Sequence> m_moveCenterSequence;
    engine::Vector2 m_lastLocalPos;
    engine::Vector3 m_beginActionPos;
    float m_beginActionScale = 1;
    engine::EventValueAction<engine::Vector2>::Ptr m_valueListener;
};

}  // namespace Orv
