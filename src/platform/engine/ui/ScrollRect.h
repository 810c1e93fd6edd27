#pragma once
// A scroll view: a content rectangle moved inside a viewport by dragging, by the scroll wheel,
// by its scroll bars or by code, and kept inside it (no overscroll). The content's anchored
// position is the scroll offset: across, it runs from 0 (content's left edge at the viewport's)
// to -(content width - viewport width); up, from 0 (top edges together) to content height -
// viewport height. The normalized position is 0..1 on each axis: 0 at the left, and 1 at the top
// (0 at the bottom); an axis whose content fits in the viewport reads 0. A release in mid-drag
// lets the content glide on with its speed, slowing by the deceleration rate each second.
// onValueChanged carries the normalized position each time the content moves. Main thread only.
#include <memory>
#include <string>

#include "../Component.h"
#include "../Transform.h"
#include "EventHandlers.h"
#include "UIEvent.h"

namespace engine::ui {

class Scrollbar;

class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    std::string GetTypeName() const override { return "ScrollRect"; }

    std::shared_ptr<RectTransform> content;
    // Null: the scroll view's own rectangle is the viewport.
    std::shared_ptr<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1;
    // Linked both ways with the normalized position while the scroll view is enabled.
    std::shared_ptr<Scrollbar> horizontalScrollbar;
    std::shared_ptr<Scrollbar> verticalScrollbar;

    const std::shared_ptr<UIEventVector2> onValueChanged = std::make_shared<UIEventVector2>();

    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(const Vector2& p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float x);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetVerticalNormalizedPosition(float y);

    // Moves the content to an anchored position, kept inside the viewport, on the axes that
    // scroll (on the others it stays where it is); raises onValueChanged when the content moved.
    void SetContentPosition(const Vector2& anchored);
    // How far the content can move on each axis (0 where it fits).
    Vector2 scrollableSize() const;
    // The viewport's rectangle size.
    Vector2 viewportSize() const;

    // Pixels per second of the drag or the glide.
    const Vector2& velocity() const { return m_velocity; }
    void SetVelocity(const Vector2& v) { m_velocity = v; }
    void StopMovement() { m_velocity = {}; }
    bool dragging() const { return m_dragging; }

    void OnInitializePotentialDrag(const PointerEventPtr& eventData) override;
    void OnBeginDrag(const PointerEventPtr& eventData) override;
    void OnDrag(const PointerEventPtr& eventData) override;
    void OnEndDrag(const PointerEventPtr& eventData) override;
    void OnScroll(const PointerEventPtr& eventData) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    Vector2 Clamped(Vector2 anchored) const;
    void UpdateScrollbars();

    bool m_dragging = false;
    Vector2 m_pointerStart;
    Vector2 m_contentStart;
    Vector2 m_velocity;
    bool m_updatingScrollbars = false;
    EventValueAction<float>::Ptr m_horizontalListener;
    EventValueAction<float>::Ptr m_verticalListener;
};

}  // namespace engine::ui
