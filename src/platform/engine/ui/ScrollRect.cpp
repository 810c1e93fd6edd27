/*
 * Positions a content rectangle inside a viewport and reports its movement. Each source of
 * movement works out a target anchored position, lets OffsetAt correct it where the movement type
 * calls for that, and writes it through SetAnchored. Drags, the wheel, the glide and the spring
 * write silently; LateUpdate then compares the content with the last recorded place and calls
 * Notify, while SetContentPosition calls Notify itself. Notify records the place before it updates
 * the scroll bars and raises the event, so one move isn't reported twice.
 */
#include "ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "../SmoothDamp.h"
#include "../Time.h"
#include "RectTransformUtility.h"
#include "Selectable.h"

namespace engine::ui {

namespace {

Vector2 Anchored(const RectTransform& rt) { return rt.anchoredPosition(); }
float& Axis(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float Axis(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

// How far a drag past the edge by `overStretching` shows: less and less as it grows.
float RubberDelta(float overStretching, float viewSize) {
    // Also catches NaN, and keeps the division below from meeting a zero size.
    if (!(viewSize > 0)) return 0;
    // In a view of 100, a pull of 100 shows as about 35.5 and one of 1000 as about 84.6. The
    // result nears the view size without passing it and keeps the sign of the pull.
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

}  // namespace

std::shared_ptr<RectTransform> ScrollRect::viewRect() const {
    return IsAlive(viewport) ? viewport : std::dynamic_pointer_cast<RectTransform>(transform());
}

Vector2 ScrollRect::viewportSize() const {
    const auto vp = viewRect();
    if (!vp) return {};
    const Rect r = vp->rect();
    return {r.width, r.height};
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    const auto vp = viewRect();
    if (!vp) return {};
    const Rect r = vp->rect();
    return {{r.x, r.y}, {r.x + r.width, r.y + r.height}};
}

// Needs a live content, which callers check first. Computing from the anchors instead of the
// current world position lets callers ask about a place the content has not moved to yet, as
// OnDrag does with its target.
ScrollRect::Bounds ScrollRect::ContentBounds(const Vector2& anchored) const {
    const auto parent = std::dynamic_pointer_cast<RectTransform>(content->parent());
    const Rect pr = parent ? parent->rect() : Rect{};
    // The pivot's place in the parent: the anchor reference point plus the anchored position.
    const Vector2 a0 = content->anchorMin, a1 = content->anchorMax, pv = content->pivot;
    // With a parent from x = -100 to 100, anchors at 0 and 1 and a pivot of 0.5, the reference
    // point is -100 + 0.5 * 200 = 0.
    const Vector2 ref{pr.x + (a0.x + (a1.x - a0.x) * pv.x) * pr.width, pr.y + (a0.y + (a1.y - a0.y) * pv.y) * pr.height};
    const Vector2 at = ref + anchored;
    const Rect cr = content->rect();
    const Vector3 scale = content->localScale();
    Vector2 corners[4] = {{cr.x, cr.y}, {cr.x + cr.width, cr.y}, {cr.x, cr.y + cr.height}, {cr.x + cr.width, cr.y + cr.height}};
    const auto vp = viewRect();
    // Starts inside out so that the first corner sets both ends. Taking the minimum and maximum
    // over all four corners also copes with a negative scale, which swaps the sides.
    Bounds b{{INFINITY, INFINITY}, {-INFINITY, -INFINITY}};
    for (Vector2& c : corners) {
        c = at + Vector2{c.x * scale.x, c.y * scale.y};
        if (vp && parent && parent != vp) {
            // A content deeper down: through the world into the viewport's space.
            const Vector3 v = vp->InverseTransformPoint(parent->TransformPoint({c.x, c.y, 0}));
            c = {v.x, v.y};
        }
        b.min = {std::min(b.min.x, c.x), std::min(b.min.y, c.y)};
        b.max = {std::max(b.max.x, c.x), std::max(b.max.y, c.y)};
    }
    // A content smaller than the viewport counts as the viewport's size, placed by its pivot.
    const Vector2 excess = ViewBounds().size() - b.size();
    // With a view 300 wide, a content 100 wide and a pivot of 0, all 200 of the excess go to the
    // right, which holds the content at the left edge; a pivot of 0.5 adds 100 on each side and
    // centres it.
    if (excess.x > 0) {
        b.min.x -= excess.x * pv.x;
        b.max.x += excess.x * (1 - pv.x);
    }
    if (excess.y > 0) {
        b.min.y -= excess.y * pv.y;
        b.max.y += excess.y * (1 - pv.y);
    }
    return b;
}

Vector2 ScrollRect::OffsetAt(const Vector2& anchored) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted || !IsAlive(content)) return offset;
    const Bounds view = ViewBounds(), c = ContentBounds(anchored);
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal : vertical)) continue;
        // A negative minOffset is a gap at the left or bottom, a positive maxOffset one at the
        // right or top. With a view of 0..100 and a content of 10..210, minOffset is -10, the move
        // that closes the gap. Both can't happen together because ContentBounds is at least as
        // large as the view. The 0.001 margin keeps rounding errors from counting as gaps.
        const float minOffset = Axis(view.min, axis) - Axis(c.min, axis);
        const float maxOffset = Axis(view.max, axis) - Axis(c.max, axis);
        if (minOffset < -0.001f) Axis(offset, axis) = minOffset;
        else if (maxOffset > 0.001f) Axis(offset, axis) = maxOffset;
    }
    return offset;
}

Vector2 ScrollRect::scrollableSize() const {
    if (!IsAlive(content)) return {};
    const Vector2 c = ContentBounds(Anchored(*content)).size(), v = ViewBounds().size();
    return {std::max(0.0f, c.x - v.x), std::max(0.0f, c.y - v.y)};
}

Vector2 ScrollRect::Clamped(Vector2 p) const {
    // Axes that don't scroll are reset first, so the correction is worked out for the place the
    // content would really take.
    const Vector2 now = Anchored(*content);
    if (!horizontal) p.x = now.x;
    if (!vertical) p.y = now.y;
    if (movementType == MovementType::Clamped) p = p + OffsetAt(p);
    return p;
}

Vector2 ScrollRect::normalizedPosition() const {
    if (!IsAlive(content)) return {};
    const Bounds view = ViewBounds(), c = ContentBounds(Anchored(*content));
    Vector2 n;
    for (int axis = 0; axis < 2; ++axis) {
        const float hidden = Axis(c.size(), axis) - Axis(view.size(), axis);
        // With a view of 0..100 and a content of -50..250, 200 units are hidden and the value is
        // 50 / 200 = 0.25.
        Axis(n, axis) = hidden > 0 ? std::clamp((Axis(view.min, axis) - Axis(c.min, axis)) / hidden, 0.0f, 1.0f) : 0.0f;
    }
    return n;
}

void ScrollRect::SetNormalizedPosition(const Vector2& n) {
    if (!IsAlive(content)) return;
    const Bounds view = ViewBounds(), c = ContentBounds(Anchored(*content));
    Vector2 p = Anchored(*content);
    for (int axis = 0; axis < 2; ++axis) {
        const float hidden = Axis(c.size(), axis) - Axis(view.size(), axis);
        const float value = Axis(n, axis);
        // An axis that fits, or whose requested value is NaN, keeps its position.
        if (!(hidden > 0) || std::isnan(value)) continue;
        // Where the content's lower edge goes for that value.
        const float min = Axis(view.min, axis) - std::clamp(value, 0.0f, 1.0f) * hidden;
        // Shifting by the difference between the edges avoids undoing the anchor sums. With the
        // view starting at 0, 200 units hidden and a value of 0.25, the edge belongs at -50, so an
        // edge now at -80 adds 30.
        Axis(p, axis) += min - Axis(c.min, axis);
    }
    SetContentPosition(p);
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, normalizedPosition().y}); }
void ScrollRect::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({normalizedPosition().x, y}); }

// Needs a live content. A component that isn't finite leaves its axis in place, so a bad number
// can't reach the transform. Recording the old place before a first move lets the next LateUpdate
// notice that move.
void ScrollRect::SetAnchored(Vector2 p) {
    const Vector2 now = Anchored(*content);
    if (!horizontal || !std::isfinite(p.x)) p.x = now.x;
    if (!vertical || !std::isfinite(p.y)) p.y = now.y;
    if (p == now) return;
    // Where it was before this move counts as reported when nothing was yet.
    if (!m_seen) MarkPositionSeen();
    content->SetAnchoredPosition(p);
}

void ScrollRect::SetContentPosition(const Vector2& anchored) {
    if (!IsAlive(content)) return;
    Vector2 p = anchored;
    if (std::isnan(p.x)) p.x = 0;
    if (std::isnan(p.y)) p.y = 0;
    p = Clamped(p);
    // Stopping here when nothing changes also ends the recursion when a listener sets the same
    // position again from inside the event.
    if (p == Anchored(*content)) return;
    SetAnchored(p);
    Notify();
}

void ScrollRect::MarkPositionSeen() {
    if (!IsAlive(content)) return;
    m_seen = true;
    m_prevPosition = Anchored(*content);
    m_prevBounds = ContentBounds(m_prevPosition);
}

void ScrollRect::Notify() {
    MarkPositionSeen();
    UpdateScrollbars();
    onValueChanged->Invoke(normalizedPosition());
}

void ScrollRect::UpdateScrollbars() {
    // While the flag is set, the listeners added in OnEnable ignore the bars. Otherwise a bar that
    // rounds its value to steps could push the content to the rounded place.
    if (m_updatingScrollbars) return;
    m_updatingScrollbars = true;
    const Vector2 n = normalizedPosition();
    const Vector2 v = viewportSize();
    const Vector2 c = IsAlive(content) ? ContentBounds(Anchored(*content)).size() : Vector2{};
    if (IsAlive(horizontalScrollbar)) {
        // The handle's share is the visible part of the content: a viewport of 100 over a content
        // of 400 gives 0.25.
        horizontalScrollbar->SetSize(c.x > 0 ? std::min(1.0f, v.x / c.x) : 1.0f);
        horizontalScrollbar->SetValueWithoutNotify(n.x);
    }
    if (IsAlive(verticalScrollbar)) {
        verticalScrollbar->SetSize(c.y > 0 ? std::min(1.0f, v.y / c.y) : 1.0f);
        verticalScrollbar->SetValueWithoutNotify(n.y);
    }
    m_updatingScrollbars = false;
}

void ScrollRect::OnEnable() {
    // The bar's event holds the listener and this object holds the bar, so a strong pointer here
    // would form a cycle that keeps both in memory.
    std::weak_ptr<ScrollRect> self = std::static_pointer_cast<ScrollRect>(shared_from_this());
    if (IsAlive(horizontalScrollbar))
        m_horizontalListener = horizontalScrollbar->onValueChanged->AddListener([self](float x) {
            if (auto s = self.lock(); s && !s->m_updatingScrollbars) s->SetHorizontalNormalizedPosition(x);
        });
    if (IsAlive(verticalScrollbar))
        m_verticalListener = verticalScrollbar->onValueChanged->AddListener([self](float y) {
            if (auto s = self.lock(); s && !s->m_updatingScrollbars) s->SetVerticalNormalizedPosition(y);
        });
    UpdateScrollbars();
    // The place at enabling is the starting point for later comparisons, so enabling raises no
    // event.
    MarkPositionSeen();
}

void ScrollRect::OnDisable() {
    // Tests for null and not for IsAlive, so the listener is also taken off a bar that is no
    // longer alive but still held here.
    if (horizontalScrollbar) horizontalScrollbar->onValueChanged->RemoveListener(m_horizontalListener);
    if (verticalScrollbar) verticalScrollbar->onValueChanged->RemoveListener(m_verticalListener);
    m_horizontalListener = nullptr;
    m_verticalListener = nullptr;
    m_dragging = false;
    m_velocity = {};
}

// A press stops a glide at once, even if no drag follows.
void ScrollRect::OnInitializePotentialDrag(const PointerEventPtr&) { m_velocity = {}; }

void ScrollRect::OnBeginDrag(const PointerEventPtr& e) {
    if (!e || e->button != PointerEventData::InputButton::Left || !IsAlive(content)) return;
    Vector2 local;
    // The pointer is measured in the viewport's space, which stays still while the content moves.
    // If this fails, m_dragging stays unset and OnDrag ignores the gesture.
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), e->position, e->pressEventCamera, local))
        return;
    m_dragging = true;
    m_pointerStart = local;
    m_contentStart = Anchored(*content);
    m_framePosition = m_contentStart;
    m_velocity = {};
}

void ScrollRect::OnDrag(const PointerEventPtr& e) {
    if (!m_dragging || !e || e->button != PointerEventData::InputButton::Left || !IsAlive(content)) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), e->position, e->pressEventCamera, local))
        return;
    const Vector2 before = Anchored(*content);
    // Measured from the start of the drag and not from the last event, so errors don't add up. A
    // content that began at 0 with the pointer at 50 goes to -20 when the pointer reaches 30.
    Vector2 target = m_contentStart + (local - m_pointerStart);
    if (!horizontal) target.x = before.x;
    if (!vertical) target.y = before.y;
    const Vector2 offset = OffsetAt(target);
    // This puts the content right at the edge, which is final for Clamped; Elastic then lets part
    // of the overshoot out again. Ten units too far in a view of 100 give an offset of -10 and a
    // RubberDelta of about -5.2, so the content ends 5.2 past the edge.
    target = target + offset;
    if (movementType == MovementType::Elastic) {
        // Past an edge the content follows the pointer less and less.
        const Vector2 view = ViewBounds().size();
        if (offset.x != 0) target.x -= RubberDelta(offset.x, view.x);
        if (offset.y != 0) target.y -= RubberDelta(offset.y, view.y);
    }
    SetAnchored(target);
}

void ScrollRect::OnEndDrag(const PointerEventPtr& e) {
    // A null event also ends the drag. With inertia on, the velocity is left for LateUpdate to
    // glide on.
    if (e && e->button != PointerEventData::InputButton::Left) return;
    m_dragging = false;
    if (!inertia) m_velocity = {};
}

void ScrollRect::OnScroll(const PointerEventPtr& e) {
    if (!e || !IsAlive(content)) return;
    Vector2 p = Anchored(*content);
    Vector2 d = e->scrollDelta * scrollSensitivity;
    // A wheel without a horizontal part scrolls across when only that axis scrolls.
    if (!vertical && d.x == 0) d.x = d.y;
    // A positive delta lowers the anchored position: a vertical delta of 3 at sensitivity 10 moves
    // the content down by 30 and shows what lies above.
    if (horizontal) p.x -= d.x;
    if (vertical) p.y -= d.y;
    // Only the Clamped type is held inside here; an Elastic content may pass the edge and is
    // sprung back by LateUpdate.
    SetAnchored(Clamped(p));
}

void ScrollRect::LateUpdate() {
    if (!IsAlive(content)) return;
    // Unscaled time keeps the view scrolling when game time is slowed or paused.
    const float dt = Time::unscaledDeltaTime();
    const Vector2 position = Anchored(*content);
    const Vector2 offset = OffsetAt(position);
    const bool moving = m_velocity.x != 0 || m_velocity.y != 0 || offset.x != 0 || offset.y != 0;
    if (!m_dragging && dt > 0 && moving) {
        Vector2 target = position;
        // Raising the rate to the power of dt makes the slowdown independent of the frame rate: at
        // 0.135, a speed of 1000 is down to 135 after one second, however many frames that took.
        const float fade = std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
        const float smoothTime = std::isfinite(elasticity) ? std::max(0.0f, elasticity) : 0.0f;
        for (int axis = 0; axis < 2; ++axis) {
            float& v = Axis(m_velocity, axis);
            if (movementType == MovementType::Elastic && Axis(offset, axis) != 0) {
                // The spring back inside.
                Axis(target, axis) = SmoothDamp(Axis(position, axis), Axis(position, axis) + Axis(offset, axis), v,
                                                smoothTime, dt);
                if (std::fabs(v) < 1) v = 0;
            } else if (inertia && std::isfinite(v)) {
                Axis(target, axis) += v * dt;
                v *= fade;
                // Fading alone would never quite reach zero, so less than one unit per second
                // counts as rest.
                if (std::fabs(v) < 1) v = 0;
            } else {
                v = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            // An axis that meets its end stops there.
            const Vector2 inside = target + OffsetAt(target);
            if (inside.x != target.x) m_velocity.x = 0;
            if (inside.y != target.y) m_velocity.y = 0;
            target = inside;
        }
        // Raises no event itself; the comparison at the end of this update picks the move up.
        SetAnchored(target);
    }
    const Vector2 now = Anchored(*content);
    if (m_dragging && inertia && dt > 0) {
        // The speed follows the movement since the last late update, smoothed over frames.
        const Vector2 measured = (now - m_framePosition) * (1.0f / dt);
        // At 60 frames per second about a sixth of the new measurement is blended in; from 0.1
        // seconds per frame it is taken whole. Holding the pointer still before letting go thus
        // drains the speed.
        const float k = std::min(1.0f, dt * 10);
        m_velocity = m_velocity + (measured - m_velocity) * k;
    }
    m_framePosition = now;
    if (!m_seen) {
        // The first sight of a content only sets the baseline and is not reported.
        MarkPositionSeen();
    } else if (now != m_prevPosition || !(ContentBounds(now) == m_prevBounds)) {
        // The bounds count as well as the position, so a content that was resized or rescaled in
        // place is reported too.
        Notify();
    }
}

}  // namespace engine::ui
