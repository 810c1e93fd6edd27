/*
 * Adds pinch zoom, centring and combined move-and-scale animations to a scroll view. Drag events
 * keep m_touches up to date: a single pointer is passed on to ScrollRect as a pan, while two form
 * a pinch that goes through ScaleRequest and SetScale. Positions for zooming are kept divided by
 * the scale in m_anchorPositionWithoutScale, and Clamp multiplies them back and holds them to the
 * viewport. Animations take the component as their target so that OnDestroy can stop them, and
 * LateUpdate reports when the movement after a pan has died down.
 */
#include "GestureScrollRect.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/SmoothDamp.h"
#include "engine/Time.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransformUtility.h"
#include "tween/Sequence.h"

namespace Orv {

using engine::IsAlive;
using engine::Vector2;
using engine::Vector3;
using engine::RectTransformUtility;

namespace {

// a / d, or false (and `out` untouched) when d is 0 or the quotient is not finite.
bool Divide(const Vector3& a, float d, Vector3& out) {
    // Also refuses infinite and NaN divisors. Callers that ignore the result rely on the output
    // keeping its earlier value.
    if (d == 0 || !std::isfinite(d)) return false;
    const Vector3 q{a.x / d, a.y / d, 0};
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) return false;
    out = q;
    return true;
}

Vector3 Flat(const Vector2& v) { return {v.x, v.y, 0}; }
float Length(const Vector2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

}  // namespace

std::shared_ptr<GestureScrollRect> GestureScrollRect::Self() {
    return std::static_pointer_cast<GestureScrollRect>(shared_from_this());
}

bool GestureScrollRect::HasContent() const { return IsAlive(content); }

float GestureScrollRect::CurrentScale() const { return HasContent() ? content->localScale().x : 1.0f; }

// Takes a position without scale and returns the scaled one within the limits. Content 2000 wide
// at scale 0.5 in a viewport of 600 has a limit of (1000 - 600) / 2 = 200, so an input of 500
// becomes 250 and is held to 200.
Vector3 GestureScrollRect::Clamp(float s, const Vector3& a) const {
    Vector3 p{a.x * s, a.y * s, 0};
    const auto view = viewRect();
    if (!HasContent() || !view) return p;
    const engine::Rect c = content->rect(), v = view->rect();
    // Tested in this order, so content narrower than the viewport (a negative limit) sits at
    // one of the limits.
    const float lx = (c.width * s - v.width) / 2, ly = (c.height * s - v.height) / 2;
    p.x = p.x >= lx ? lx : (p.x <= -lx ? -lx : p.x);
    p.y = p.y >= ly ? ly : (p.y <= -ly ? -ly : p.y);
    return p;
}

void GestureScrollRect::Awake() {
    // Both limits start at 1, so ScaleRequest holds gestures to that scale until they are changed;
    // values set before Awake are lost.
    MaxScale = MinScale = 1;
    if (HasContent()) m_lastLocalPos = {content->localPosition().x, content->localPosition().y};
    MarkPositionSeen();
    // A weak reference, so that the listener does not keep its own component alive.
    std::weak_ptr<GestureScrollRect> weak = Self();
    m_valueListener = onValueChanged->AddListener([weak](Vector2) {
        if (auto self = weak.lock()) self->OnValueChanged();
    });
}

void GestureScrollRect::OnValueChanged() {
    if (!OnPositionChange || !HasContent()) return;
    // The callback decides: false puts the content back at the last accepted place and stops the
    // movement, so that leftover speed does not push against the refusal; true makes the new place
    // the accepted one.
    if (!OnPositionChange->Invoke()) {
        const float z = content->localPosition().z;
        content->SetLocalPosition({m_lastLocalPos.x, m_lastLocalPos.y, z});
        StopMovement();
        // Put back where it was last accepted: not a movement to report again.
        MarkPositionSeen();
    } else {
        m_lastLocalPos = {content->localPosition().x, content->localPosition().y};
    }
}

void GestureScrollRect::OnDestroy() {
    if (m_valueListener) onValueChanged->RemoveListener(m_valueListener);
    m_valueListener = nullptr;
    m_moveCenterSequence = nullptr;
    // The view's animations would call into a destroyed component: stop them where they stand.
    tween::Tween::KillTweensOf(this, false);
    ScrollRect::OnDestroy();
}

// Compares ids as well as records, because a later event of the same pointer may come with another
// record.
int GestureScrollRect::AcceptedIndex(const PointerEventPtr& e) const {
    for (std::size_t i = 0; i < m_touches.size(); ++i)
        if (m_touches[i] == e || m_touches[i]->pointerId == e->pointerId) return static_cast<int>(i);
    return -1;
}

// The field is emptied before Kill, so code run by the kill finds no sequence here. A finished
// animation does not clear the field, so true means that one was started since the last stop, not
// that it was still running.
bool GestureScrollRect::StopCentring() {
    if (!m_moveCenterSequence) return false;
    auto s = std::move(m_moveCenterSequence);
    m_moveCenterSequence = nullptr;
    s->Kill(false);
    return true;
}

void GestureScrollRect::OnBeginDrag(const PointerEventPtr& e) {
    if (!e) return;
    if (m_touches.empty()) ScrollRect::OnBeginDrag(e);
    m_endDragOperator = false;
    StopCentring();
    // Up to three pointers are taken in. The third suspends the pinch, since OnDrag handles just
    // one or two, and a further one is ignored.
    if (m_touches.size() > 2) return;
    if (AcceptedIndex(e) < 0) m_touches.push_back(e);
    if (m_touches.size() == 2) {
        // The distance, unscaled position and scale of this moment are the base of the whole
        // pinch, against which OnDrag and SetScale work.
        m_beginDistance = Length(m_touches[0]->position - m_touches[1]->position);
        Divide(HasContent() ? Flat(content->anchoredPosition()) : Vector3{}, CurrentScale(), m_anchorPositionWithoutScale);
        m_beginScale = CurrentScale();
        m_dragging = false;  // a pan in progress becomes a pinch
    } else if (m_touches.size() == 1) {
        m_dragging = true;
        m_beginDistance = 0;
    }
    engine::InvokeIfSet(OnDragBegin);
}

void GestureScrollRect::OnDrag(const PointerEventPtr& e) {
    if (!e) return;
    const int i = AcceptedIndex(e);
    if (i < 0) return;
    m_touches[static_cast<std::size_t>(i)] = e;  // the latest record of that pointer
    if (m_touches.size() == 2 && !m_dragging) {
        const float d = Length(m_touches[0]->position - m_touches[1]->position);
        if (!(m_beginDistance > 0) || !std::isfinite(m_beginDistance)) {
            // Both pointers began on one point: the first distance seen is the start.
            if (d > 0 && std::isfinite(d)) m_beginDistance = d;
            return;
        }
        // Measured from the start of the pinch, not from the last event, so bringing the fingers
        // back restores the scale. From 200 to 300 pixels, with a start scale of 1 and a ratio of
        // 1, the request is 1.5.
        if (std::fabs(d - m_beginDistance) > m_errorDistance)
            ScaleRequest(m_beginScale + (d / m_beginDistance - 1) * m_scaleRatio);
    } else if (m_touches.size() == 1 && m_dragging) {
        ScrollRect::OnDrag(e);
    }
}

void GestureScrollRect::OnEndDrag(const PointerEventPtr& e) {
    if (!e) return;
    const int i = AcceptedIndex(e);
    if (i < 0) return;
    // Only a pan arms the report in LateUpdate. After a pinch m_dragging stays false, so the
    // finger that remains does not start to pan.
    if (m_dragging) {
        m_endDragOperator = true;
        ScrollRect::OnEndDrag(e);
    }
    m_touches.erase(m_touches.begin() + i);
    // The end is reported once the last pointer is gone, although OnDragBegin may have been called
    // for several.
    if (!m_touches.empty()) return;
    m_dragging = false;
    engine::InvokeIfSet(OnDragEnd);
}

void GestureScrollRect::Cancel() {
    // The state is cleared before the callback, which therefore sees a view without touches.
    m_touches.clear();
    if (m_dragging) m_endDragOperator = true;
    m_dragging = false;
    engine::InvokeIfSet(OnDragEnd);
}

void GestureScrollRect::OnPointerClick(const PointerEventPtr& e) {
    // A click does not count while a drag pointer is still held. An accepted one stops the
    // centring even when no callback is set.
    if (!m_bClickEnable || !m_touches.empty()) return;
    StopCentring();
    if (!OnClick) return;
    const Vector2 local = e ? ScreenToContent(e->position) : Vector2{};
    OnClick->Invoke(local.x, local.y);
}

// Gives (0, 0) when the point cannot be converted, which a caller cannot tell from a hit on the
// content's origin.
Vector2 GestureScrollRect::ScreenToContent(const Vector2& screen) const {
    Vector2 local{0, 0};
    if (!HasContent() ||
        !RectTransformUtility::ScreenPointToLocalPointInRectangle(content, screen, engine::Camera::main(), local))
        return {0, 0};
    return local;
}

void GestureScrollRect::ScaleRequest(float request) {
    if (!std::isfinite(request)) return;
    // SceneShrinkWorld sets isAnimation, which lets its steps go beyond the limits.
    if (!isAnimation) {
        if (request < MinScale) request = MinScale;
        else if (request > MaxScale) request = MaxScale;
    }
    // The change in hundredths, cut to a whole number, must be at least 2: from scale 1, a request
    // of 1.015 is dropped and 1.025 is applied. The limits are exempt, so that a zoom can land on
    // them exactly.
    const double change = std::fabs(static_cast<double>(request) - CurrentScale()) * 100.0;
    if (!std::isfinite(change)) return;
    if (static_cast<long long>(change) > 1 || request == MinScale || request == MaxScale) SetScale(request);
}

void GestureScrollRect::SetScale(float s) {
    if (!HasContent() || !std::isfinite(s) || s == CurrentScale()) return;
    if (m_bSmoothFake) {
        content->SetLocalScale(engine::SmoothDamp(content->localScale(), {s, s, s}, m_velocity, m_fSmoothTime,
                                                  engine::Time::deltaTime()));
    } else {
        content->SetLocalScale({s, s, s});
    }
    // The position follows from the unscaled one, so the same content point stays in place while
    // zooming: 100 at scale 2 gives 200, before the limits.
    const Vector3 p = Clamp(s, m_anchorPositionWithoutScale);
    content->SetAnchoredPosition({p.x, p.y});
    engine::InvokeIfSet(OnScaleChange);
}

void GestureScrollRect::StoreUnscaledPosition() {
    if (HasContent()) Divide(Flat(content->anchoredPosition()), m_beginScale, m_anchorPositionWithoutScale);
}

bool GestureScrollRect::TargetFor(const Vector3& world, const Vector2& offset, Vector3& target) const {
    const auto view = viewRect();
    if (!HasContent() || !view) return false;
    const auto cam = engine::Camera::main();
    const Vector2 screen = RectTransformUtility::WorldToScreenPoint(cam, world);
    Vector2 p;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(view, screen, cam, p)) return false;
    const engine::Rect v = view->rect();
    const Vector2 a = content->anchoredPosition();
    // Finds the anchored position that brings the world point to the viewport's centre, taken as
    // (width / 2, -height / 2), which holds for a local origin at the top left. In an 800 x 600
    // viewport, a point at (500, -100) with the content at (50, 0) gives (-50, -200).
    target = {v.width / 2 + offset.x - p.x + a.x, offset.y - v.height / 2 - p.y + a.y, 0};
    return true;
}

std::shared_ptr<tween::Sequence> GestureScrollRect::MoveAndScale(const Vector3& position, float scale, float seconds) {
    auto seq = tween::Sequence::Create();
    auto move = tween::Tween::AnchoredPositionTo(content, {position.x, position.y}, seconds);
    move->SetEase(tween::Ease::Linear);
    auto zoom = tween::Tween::LocalScaleTo(content, {scale, scale, 1}, seconds);
    zoom->SetEase(tween::Ease::Linear);
    seq->Append(move);
    seq->Join(zoom);
    // The component is the target here, so KillTweensOf in OnDestroy reaches this sequence as
    // well.
    seq->SetTarget(Self());
    return seq;
}

void GestureScrollRect::ScrollToCenterByWorldXYZ(float x, float y, float z, bool withAnimate) {
    if (!HasContent()) return;
    if (StopCentring()) engine::Debug::Log("ScrollToCenterByWorldXYZ");
    Vector3 t, unscaled;
    const float c = CurrentScale();
    // Clamp multiplies by the scale, so the target has to be divided by it first.
    if (!TargetFor({x, y, z}, {0, 0}, t) || !Divide(t, c, unscaled)) return;
    const Vector3 end = Clamp(c, unscaled);
    // The direct jump does not call OnScrollToCenter; the animated way does, at its end or at once
    // when there is next to nothing to move.
    if (!withAnimate) {
        content->SetAnchoredPosition({end.x, end.y});
        StoreUnscaledPosition();
        return;
    }
    // t - a is the way from the point to the viewport's centre.
    const Vector2 a = content->anchoredPosition();
    if (Length({t.x - a.x, t.y - a.y}) < 0.5f) {
        StoreUnscaledPosition();
        engine::InvokeIfSet(OnScrollToCenter);
        return;
    }
    auto seq = tween::Sequence::Create();
    auto move = tween::Tween::AnchoredPositionTo(content, {end.x, end.y}, 0.2f);
    move->SetEase(tween::Ease::Linear);
    seq->Append(move);
    std::weak_ptr<GestureScrollRect> weak = Self();
    seq->AppendCallback(tween::TweenCallback::FromFunction([weak] {
        auto self = weak.lock();
        if (!self || !IsAlive(self)) return;
        self->StoreUnscaledPosition();
        engine::InvokeIfSet(self->OnScrollToCenter);
    }));
    seq->SetTarget(Self());
    // Kept so that a drag, a click or another scroll can stop it through StopCentring; the
    // sequences of MoveAndScale are not kept this way.
    m_moveCenterSequence = seq;
}

void GestureScrollRect::ScrollToCenter(const std::shared_ptr<engine::Transform>& target) {
    if (!IsAlive(target)) return;
    const Vector3 p = target->position();
    ScrollToCenterByWorldXYZ(p.x, p.y, p.z, true);
}

void GestureScrollRect::ScrollToByWorldXYZ(float x, float y, float z, float offsetX, float offsetY, float s,
                                           float scaleTime) {
    if (!HasContent()) return;
    StopCentring();
    Vector3 t, unscaled;
    const float c = CurrentScale();
    if (!TargetFor({x, y, z}, {offsetX, offsetY}, t) || !Divide(t, s, unscaled) || c == 0 || !std::isfinite(c)) return;
    // t belongs to the present scale c. Scaling the content to s moves its points by the factor s
    // / c, so the end has to grow with it: 100 at scale 1 becomes 200 at scale 2, if no limit
    // applies.
    const Vector3 end = Clamp(s, unscaled) * (s / c);
    auto seq = MoveAndScale(end, s, scaleTime);
    std::weak_ptr<GestureScrollRect> weak = Self();
    // The callback gets the target as found at the starting scale, before limits and rescaling,
    // not the place where the content ends.
    const float tx = t.x, ty = t.y;
    seq->AppendCallback(tween::TweenCallback::FromFunction([weak, tx, ty] {
        auto self = weak.lock();
        if (self && IsAlive(self)) engine::InvokeIfSet(self->OnScrollToWorld, tx, ty);
    }));
}

void GestureScrollRect::ScrollToBuild(const std::shared_ptr<engine::Transform>& target, float reScale, float toScale,
                                      float offsetX) {
    if (!IsAlive(target)) return;
    // Zero keeps the scale remembered earlier, for instance by SaveReverPos. Another value
    // replaces it, and the revert methods then return to that one.
    if (reScale != 0) m_beginActionScale = reScale;
    const Vector3 p = target->position();
    // The offset is given for scale 1 and follows the remembered scale: 100 at 0.5 shifts by 50.
    // The vertical offset of 60 is not scaled.
    ScrollToByWorldXYZ(p.x, p.y, p.z, offsetX * m_beginActionScale, 60, toScale, 0.4f);
}

void GestureScrollRect::ScrollToBuildRevert(float x, float y, float z) {
    if (!HasContent()) return;
    StopCentring();
    Vector3 t, unscaled;
    // Goes back to the remembered scale while centring the point, by the same s / c step as
    // ScrollToByWorldXYZ but without a callback.
    const float s = m_beginActionScale, c = CurrentScale();
    if (!TargetFor({x, y, z}, {0, 0}, t) || !Divide(t, s, unscaled) || c == 0 || !std::isfinite(c)) return;
    MoveAndScale(Clamp(s, unscaled) * (s / c), s, 0.4f);
}

void GestureScrollRect::ScrollToRevert(const std::shared_ptr<engine::Transform>& target) {
    if (!IsAlive(target)) return;
    const Vector3 p = target->position();
    ScrollToBuildRevert(p.x, p.y, p.z);
}

void GestureScrollRect::SaveReverPos() {
    engine::Debug::Log("cun");
    if (!HasContent()) return;
    // Position and scale are saved as a pair; ReverToOldPos animates both back, while
    // ReverToOldScale sets the scale at once and leaves the position.
    m_beginActionPos = Flat(content->anchoredPosition());
    m_beginActionScale = CurrentScale();
}

void GestureScrollRect::ReverToOldPos() {
    if (HasContent()) MoveAndScale(m_beginActionPos, m_beginActionScale, 0.3f);
}

void GestureScrollRect::ReverToOldScale() {
    if (HasContent()) content->SetLocalScale({m_beginActionScale, m_beginActionScale, 1});
}

void GestureScrollRect::SceneBlowUp(float endScaleValue, float time) {
    if (!HasContent()) return;
    constexpr float start = 0.45f;
    content->SetLocalScale({start, start, 1});
    Vector3 unscaled;
    Divide(Flat(content->anchoredPosition()), start, unscaled);
    // The end position grows with the scale: from 0.45 to 0.9, a held position of 100 becomes 200.
    MoveAndScale(Clamp(start, unscaled) * (endScaleValue / start), endScaleValue, time);
}

void GestureScrollRect::SceneShrink(float endScaleValue, float time) {
    engine::Debug::Log("Start SceneShrink");
    if (!HasContent()) return;
    // Shared ownership, because the tween's functions go on using the value after this method has
    // returned.
    auto v = std::make_shared<float>(CurrentScale());
    const Vector3 a0 = Flat(content->anchoredPosition());
    std::weak_ptr<GestureScrollRect> weak = Self();
    auto t = tween::Tween::To([v] { return *v; }, [v](float x) { *v = x; }, endScaleValue, time);
    t->SetEase(tween::Ease::Linear).SetUpdate(tween::UpdateType::Fixed).SetTarget(Self());
    t->OnUpdate(tween::TweenCallback::FromFunction([weak, v, a0] {
        auto self = weak.lock();
        if (!self || !IsAlive(self) || !self->HasContent()) return;
        const float s = *v;
        self->content->SetLocalScale({s, s, s});
        Vector3 unscaled;
        // Dividing by s cancels the multiplication in Clamp, so the starting position is kept and
        // only the limits change with the scale: 300 stays 300 until the limit falls below it.
        if (Divide(a0, s, unscaled)) {
            const Vector3 p = self->Clamp(s, unscaled);
            self->content->SetAnchoredPosition({p.x, p.y});
        }
        engine::InvokeIfSet(self->OnScaleChange);
    }));
}

void GestureScrollRect::SceneShrinkWorld(float endScaleValue, float time, bool isZoomIn) {
    engine::Debug::Log("Start SceneShrinkWorld");
    if (!HasContent()) return;
    isAnimation = true;
    auto clock = std::make_shared<float>(CurrentScale());
    std::weak_ptr<GestureScrollRect> weak = Self();
    // This value serves only as a clock for the duration. Each update moves the scale by
    // m_scrollPerUnit instead: with 0.05, scale 1 becomes 1.05 and then 1.1. The step has to pass
    // the threshold in ScaleRequest.
    auto t = tween::Tween::To([clock] { return *clock; }, [clock](float x) { *clock = x; }, endScaleValue, time);
    t->SetEase(tween::Ease::Linear).SetUpdate(tween::UpdateType::Fixed).SetTarget(Self());
    t->OnUpdate(tween::TweenCallback::FromFunction([weak, isZoomIn] {
        auto self = weak.lock();
        if (!self || !IsAlive(self) || !self->HasContent()) return;
        const float c = self->CurrentScale();
        Divide(Flat(self->content->anchoredPosition()), c, self->m_anchorPositionWithoutScale);
        self->m_beginScale = c;
        self->ScaleRequest(self->m_beginScale + (isZoomIn ? self->m_scrollPerUnit : -self->m_scrollPerUnit));
    }));
    // Tied to the kill and not to completion, so the scale limits also return when the tween is
    // stopped early.
    t->OnKill(tween::TweenCallback::FromFunction([weak] {
        if (auto self = weak.lock()) self->isAnimation = false;
    }));
}

void GestureScrollRect::ScrollWithInternal(float x, float y) {
    if (!HasContent()) return;
    const float c = CurrentScale();
    Vector3 unscaled;
    const Vector2 a = content->anchoredPosition();
    // The shift is in anchored units at the present scale. At scale 2, a position of 100 moved by
    // 50 is divided to 75, and Clamp makes it 150 again before applying the limits.
    if (!Divide({a.x + x, a.y + y, 0}, c, unscaled)) return;
    const Vector3 p = Clamp(c, unscaled);
    content->SetAnchoredPosition({p.x, p.y});
    StoreUnscaledPosition();
}

void GestureScrollRect::ScrollWithAnchoredPositon(float x, float y) {
    if (!HasContent()) return;
    const float c = CurrentScale();
    Vector3 unscaled;
    // Same path as ScrollWithInternal, but the values are the new position itself, not a shift.
    if (!Divide({x, y, 0}, c, unscaled)) return;
    const Vector3 p = Clamp(c, unscaled);
    content->SetAnchoredPosition({p.x, p.y});
    StoreUnscaledPosition();
}

Vector2 GestureScrollRect::ToContentLocalPosition(const std::shared_ptr<engine::Transform>& target) const {
    if (!IsAlive(target) || !HasContent()) return {0, 0};
    return ScreenToContent(RectTransformUtility::WorldToScreenPoint(engine::Camera::main(), target->position()));
}

Vector2 GestureScrollRect::Viewport2Content() const {
    const auto view = viewRect();
    if (!view || !HasContent()) return {0, 0};
    return ScreenToContent(RectTransformUtility::WorldToScreenPoint(engine::Camera::main(), view->position()));
}

void GestureScrollRect::LateUpdate() {
    ScrollRect::LateUpdate();
    // Runs after the base update, so the speed is this frame's. The flag is cleared before the
    // callback, giving one report per pan, and a new drag withdraws a report still pending.
    if (Length(velocity()) <= 0.01f && m_endDragOperator) {
        m_endDragOperator = false;
        engine::InvokeIfSet(OnScrollAnimationEnd);
    }
}

}  // namespace Orv
