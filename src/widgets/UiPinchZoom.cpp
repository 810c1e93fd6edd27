/*
 * Turns the touches of each frame into a position and scale for one rectangle. Start records the
 * rectangle and its first placement, which Reset restores. Update takes either the one-finger drag
 * or the two-finger pinch, then stores the touch count so that the next frame can tell a
 * continuing gesture from a new one. Dragging and panning are measured in the parent's
 * coordinates, which stay put while the element moves and scales.
 */
#include "UiPinchZoom.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Transform.h"
#include "engine/ui/RectTransformUtility.h"

using engine::Input;
using engine::RectTransform;
using engine::RectTransformUtility;
using engine::Vector2;
using engine::Vector3;

namespace {

Vector2 Mid(const Vector2& a, const Vector2& b) { return (a + b) * 0.5f; }

float Distance(const Vector2& a, const Vector2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

void UiPinchZoom::Start() {
    // Null for a transform that is not a rectangle; Update then only keeps count of the touches.
    _t = std::dynamic_pointer_cast<RectTransform>(transform());
    if (!_t) return;
    _oriPosition = _t->anchoredPosition();
    _oriScale = _t->localScale();
}

void UiPinchZoom::Reset() {
    if (!engine::IsAlive(_t)) return;
    _t->SetAnchoredPosition(_oriPosition);
    _t->SetLocalScale(_oriScale);
}

void UiPinchZoom::Update() {
    const int count = Input::touchCount();
    const auto parent = engine::IsAlive(_t) ? std::dynamic_pointer_cast<RectTransform>(_t->parent()) : nullptr;
    if (!parent) {
        _priorInputCount = count;
        return;
    }
    const auto cam = engine::Camera::main();
    // A touch whose ray misses a rectangle's plane gives no point: that step is skipped.
    auto local = [&cam](const std::shared_ptr<RectTransform>& rect, const Vector2& screen, Vector2& p) {
        return RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, screen, cam, p);
    };

    Vector2 p;
    if (count == 1 && drag && local(parent, Input::GetTouch(0).position, p)) {
        // Taken anew when the count becomes 1, also after a pinch loses a finger, so the element
        // does not jump. Grabbed at 120 with the element at 100, the offset is 20, and a finger at
        // 150 puts it at 130.
        if (_priorInputCount != 1) {
            const Vector2 at = _t->anchoredPosition();
            _x = p.x - at.x;
            _y = p.y - at.y;
        }
        _midPoint = p;
        _t->SetAnchoredPosition(p - Vector2{_x, _y});
    }

    Vector2 c, e;
    const Vector2 s1 = Input::GetTouch(0).position, s2 = Input::GetTouch(1).position;
    // _start1 and _start2 are refilled in each pinch frame with the element's points before this
    // frame's scaling, not once per pinch.
    if (count == 2 && local(_t, s1, _start1) && local(_t, s2, _start2) && local(parent, s1, c) &&
        local(parent, s2, e)) {
        const float spread = Distance(s1, s2);
        if (_priorInputCount != 2 || !(_touchLength > 0)) {
            // A pinch that starts with both fingers on one point has no spread to scale by:
            // the first frame that has one becomes the start.
            const Vector3 s = _t->localScale();
            _touchScale = {s.x, s.y};
            _touchLength = spread;
        }
        Vector2 a1, b1;
        if (_touchLength > 0) {
            // Starting at scale 1 and 100 pixels, a spread of 250 gives 2.5, and 800 gives 8, cut
            // to the default maximum of 6.
            const float k = std::max(std::min(spread * _touchScale.x / _touchLength, MaxScale), MinScale);
            _t->SetLocalScale({k, k, 1});
            // The same touches now fall on other local points. Going from scale 1 to 2, a midpoint
            // at 10 reads 5, and (5 - 10) * 2 moves the element by -10, back under the fingers.
            if (local(_t, s1, a1) && local(_t, s2, b1))
                _t->SetAnchoredPosition(_t->anchoredPosition() + (Mid(a1, b1) - Mid(_start1, _start2)) * k);
        }
        // Skipped in a pinch's first frame, when the prior points still belong to an earlier
        // gesture.
        if (_priorInputCount == 2)
            _t->SetAnchoredPosition(_t->anchoredPosition() + (Mid(c, e) - Mid(_priorPoint1, _priorPoint2)));
        _priorPoint1 = c;
        _priorPoint2 = e;
    }
    // Must stay last, because the steps above compare against the previous frame's count.
    _priorInputCount = count;
}
