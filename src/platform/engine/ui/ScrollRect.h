#pragma once
// A scroll view: a content rectangle moved inside a viewport by dragging, by the scroll wheel,
// by its scroll bars or by code.
//
// Geometry: the scroll view reckons the content's rectangle in the viewport's space from the
// content's anchors, pivot, anchored position, size and scale: the anchored position is the
// offset of the content's pivot from its anchor reference point in the parent's rectangle (the
// point between its anchors picked by its pivot). A content anchored and pivoted at its top
// left corner thus has the anchored position (0, 0) when the corners meet, runs across from 0
// to -(content width - viewport width) and up from 0 to content height - viewport height.
//
// Movement types: Unrestricted lets the content go anywhere; Elastic lets a drag pull it past
// the edges with growing resistance and springs it back (over about `elasticity` seconds) once
// released; Clamped keeps it inside. Content smaller than the viewport counts as the viewport's
// size, placed by its pivot. The normalized position is 0..1 on each axis: 0 at the left, 1 at
// the top; an axis whose content fits in the viewport reads 0.
//
// Drags move the content by the pointer's movement in the viewport's local units (through the
// camera that took the press); the drag's speed is measured at each late update, and a release
// in mid-drag lets the content glide on with it, slowing by the deceleration rate each second.
//
// Notices: SetContentPosition (and the normalized-position setters) raise onValueChanged at
// once when they moved the content. Any other movement (drags, the wheel, the glide, the
// spring, or code setting the content's position or scale directly) is reported from the late
// update, once per late update in which the content moved. Main thread only.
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
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    std::string GetTypeName() const override { return "ScrollRect"; }

    std::shared_ptr<RectTransform> content;
    // Null: the scroll view's own rectangle is the viewport.
    std::shared_ptr<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Clamped;
    // Seconds the elastic spring takes to bring the content back.
    float elasticity = 0.1f;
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

    // Moves the content to an anchored position on the axes that scroll (on the others it stays
    // where it is), kept inside the viewport when the movement type is Clamped; raises
    // onValueChanged at once when the content moved.
    void SetContentPosition(const Vector2& anchored);
    // How far the content can move on each axis (0 where it fits).
    Vector2 scrollableSize() const;
    // The viewport's rectangle size.
    Vector2 viewportSize() const;
    // The viewport: its own field, else the scroll view's rectangle.
    std::shared_ptr<RectTransform> viewRect() const;

    // Viewport units per second of the drag or the glide.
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
    // Inertia, the elastic spring, the drag's speed, and the notice of a movement since the
    // last one.
    void LateUpdate() override;
    // Takes the content's place now as already reported (a listener that put it back).
    void MarkPositionSeen();

private:
    struct Bounds {
        Vector2 min, max;
        bool operator==(const Bounds& o) const { return min == o.min && max == o.max; }
        Vector2 size() const { return max - min; }
    };
    Bounds ViewBounds() const;
    // The content's rectangle in the viewport's space were its anchored position `anchored`,
    // grown to the viewport's size where it is smaller.
    Bounds ContentBounds(const Vector2& anchored) const;
    // The move that brings the content, placed at `anchored`, back inside (zero for
    // Unrestricted and on axes that do not scroll).
    Vector2 OffsetAt(const Vector2& anchored) const;
    Vector2 Clamped(Vector2 anchored) const;
    // Places the content on the axes that scroll; no notice.
    void SetAnchored(Vector2 anchored);
    void Notify();
    void UpdateScrollbars();

    bool m_dragging = false;
    Vector2 m_pointerStart;
    Vector2 m_contentStart;
    Vector2 m_velocity;
    Vector2 m_framePosition;  // the content at the last late update
    bool m_updatingScrollbars = false;
    // The content as of the last notice (or when first seen).
    bool m_seen = false;
    Vector2 m_prevPosition;
    Bounds m_prevBounds;
    EventValueAction<float>::Ptr m_horizontalListener;
    EventValueAction<float>::Ptr m_verticalListener;
};

}  // namespace engine::ui
