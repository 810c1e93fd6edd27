#include "ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "../Time.h"
#include "Selectable.h"

namespace engine::ui {

namespace {
Vector2 Anchored(const RectTransform& rt) { return rt.anchoredPosition(); }
}  // namespace

Vector2 ScrollRect::viewportSize() const {
    std::shared_ptr<RectTransform> vp = IsAlive(viewport) ? viewport : std::dynamic_pointer_cast<RectTransform>(transform());
    if (!vp) return {};
    const Rect r = vp->rect();
    return {r.width, r.height};
}

Vector2 ScrollRect::scrollableSize() const {
    if (!IsAlive(content)) return {};
    const Rect c = content->rect();
    const Vector2 v = viewportSize();
    return {std::max(0.0f, c.width - v.x), std::max(0.0f, c.height - v.y)};
}

Vector2 ScrollRect::Clamped(Vector2 p) const {
    const Vector2 room = scrollableSize();
    const Vector2 now = Anchored(*content);
    p.x = horizontal ? std::clamp(p.x, -room.x, 0.0f) : now.x;
    p.y = vertical ? std::clamp(p.y, 0.0f, room.y) : now.y;
    return p;
}

Vector2 ScrollRect::normalizedPosition() const {
    if (!IsAlive(content)) return {};
    const Vector2 room = scrollableSize();
    const Vector2 p = Anchored(*content);
    Vector2 n;
    n.x = room.x > 0 ? std::clamp(-p.x / room.x, 0.0f, 1.0f) : 0.0f;
    n.y = room.y > 0 ? std::clamp(1.0f - p.y / room.y, 0.0f, 1.0f) : 0.0f;
    return n;
}

void ScrollRect::SetNormalizedPosition(const Vector2& n) {
    if (!IsAlive(content)) return;
    const Vector2 room = scrollableSize();
    Vector2 p = Anchored(*content);
    if (room.x > 0 && !std::isnan(n.x)) p.x = -std::clamp(n.x, 0.0f, 1.0f) * room.x;
    if (room.y > 0 && !std::isnan(n.y)) p.y = (1.0f - std::clamp(n.y, 0.0f, 1.0f)) * room.y;
    SetContentPosition(p);
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, normalizedPosition().y}); }
void ScrollRect::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({normalizedPosition().x, y}); }

void ScrollRect::SetContentPosition(const Vector2& anchored) {
    if (!IsAlive(content)) return;
    Vector2 p = Clamped(anchored);
    if (std::isnan(p.x)) p.x = 0;
    if (std::isnan(p.y)) p.y = 0;
    if (p == Anchored(*content)) return;
    content->SetAnchoredPosition(p);
    UpdateScrollbars();
    onValueChanged->Invoke(normalizedPosition());
}

void ScrollRect::UpdateScrollbars() {
    if (m_updatingScrollbars) return;
    m_updatingScrollbars = true;
    const Vector2 n = normalizedPosition();
    const Vector2 v = viewportSize();
    const Rect c = IsAlive(content) ? content->rect() : Rect{};
    if (IsAlive(horizontalScrollbar)) {
        horizontalScrollbar->SetSize(c.width > 0 ? std::min(1.0f, v.x / c.width) : 1.0f);
        horizontalScrollbar->SetValueWithoutNotify(n.x);
    }
    if (IsAlive(verticalScrollbar)) {
        verticalScrollbar->SetSize(c.height > 0 ? std::min(1.0f, v.y / c.height) : 1.0f);
        verticalScrollbar->SetValueWithoutNotify(n.y);
    }
    m_updatingScrollbars = false;
}

void ScrollRect::OnEnable() {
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
}

void ScrollRect::OnDisable() {
    if (horizontalScrollbar) horizontalScrollbar->onValueChanged->RemoveListener(m_horizontalListener);
    if (verticalScrollbar) verticalScrollbar->onValueChanged->RemoveListener(m_verticalListener);
    m_horizontalListener = nullptr;
    m_verticalListener = nullptr;
    m_dragging = false;
    m_velocity = {};
}

void ScrollRect::OnInitializePotentialDrag(const PointerEventPtr&) { m_velocity = {}; }

void ScrollRect::OnBeginDrag(const PointerEventPtr& e) {
    if (!e || e->button != PointerEventData::InputButton::Left || !IsAlive(content)) return;
    m_dragging = true;
    m_pointerStart = e->position;
    m_contentStart = Anchored(*content);
    m_velocity = {};
}

void ScrollRect::OnDrag(const PointerEventPtr& e) {
    if (!m_dragging || !e || !IsAlive(content)) return;
    const Vector2 before = Anchored(*content);
    Vector2 target = m_contentStart + (e->position - m_pointerStart);
    if (!horizontal) target.x = before.x;
    if (!vertical) target.y = before.y;
    SetContentPosition(target);
    const float dt = Time::unscaledDeltaTime();
    if (dt > 0) m_velocity = (Anchored(*content) - before) * (1.0f / dt);
}

void ScrollRect::OnEndDrag(const PointerEventPtr& e) {
    m_dragging = false;
    if (!inertia) m_velocity = {};
}

void ScrollRect::OnScroll(const PointerEventPtr& e) {
    if (!e || !IsAlive(content)) return;
    Vector2 p = Anchored(*content);
    Vector2 d = e->scrollDelta * scrollSensitivity;
    // A wheel without a horizontal part scrolls across when only that axis scrolls.
    if (!vertical && d.x == 0) d.x = d.y;
    if (horizontal) p.x -= d.x;
    if (vertical) p.y -= d.y;
    SetContentPosition(p);
}

void ScrollRect::LateUpdate() {
    if (m_dragging || !IsAlive(content) || (m_velocity.x == 0 && m_velocity.y == 0)) return;
    const float dt = Time::unscaledDeltaTime();
    if (!(dt > 0)) return;
    const Vector2 before = Anchored(*content);
    const Vector2 target = before + m_velocity * dt;
    SetContentPosition(target);
    const Vector2 after = Anchored(*content);
    // An axis that met its end stops; the speed fades by the deceleration rate per second.
    const float fade = std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
    m_velocity.x = after.x != target.x ? 0 : m_velocity.x * fade;
    m_velocity.y = after.y != target.y ? 0 : m_velocity.y * fade;
    if (std::fabs(m_velocity.x) < 1) m_velocity.x = 0;
    if (std::fabs(m_velocity.y) < 1) m_velocity.y = 0;
}

}  // namespace engine::ui
