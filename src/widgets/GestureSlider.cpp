/*
 * Sorts pointer events into two paths. A press only records its position, and the release compares
 * against it to choose a page callback, a click or nothing. Presses and clicks go through
 * PassPointer to a listed object, while drag and scroll events go through PassDrag to the scroll
 * view. m_isBeginDrag links the drag calls: OnInitializePotentialDrag can set it, the calls after
 * it rely on it, and OnEndDrag clears it.
 */
#include "GestureSlider.h"

#include <cmath>

#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIInput.h"

using engine::ui::UIInput;

namespace {
bool Valid(const engine::ui::PointerEventPtr& e) { return e != nullptr; }
}  // namespace

template <class H>
void GestureSlider::PassPointer(const PointerEventPtr& e, void (H::*method)(const PointerEventPtr&)) {
    const auto current = e->pointerCurrentRaycast.gameObject;
    // The order of the raycast hits outranks the order of passToGO. The search ends at the first
    // Execute that returns true, so a listed object that does not take the event lets the next hit
    // try.
    for (const auto& hit : UIInput::RaycastAll(e->position))
        for (const auto& go : passToGO) {
            if (!engine::IsAlive(go) || go == current || go != hit.gameObject) continue;
            if (UIInput::Execute<H>(go, e, method)) return;
        }
}

template <class H>
void GestureSlider::PassDrag(const PointerEventPtr& e, void (H::*method)(const PointerEventPtr&), bool initialize,
                             bool end) {
    if (!enableEventPass || !engine::IsAlive(scrollRect)) return;
    const auto target = scrollRect->gameObject();
    // Once the flag is set no raycast is made, so a drag that wanders off the scroll view still
    // reaches it.
    if (m_isBeginDrag) {
        UIInput::Execute<H>(target, e, method);
        if (end) m_isBeginDrag = false;
        return;
    }
    // Drags that did not start over the scroll view stay the layer's.
    if (!initialize) return;
    for (const auto& hit : UIInput::RaycastAll(e->position))
        if (hit.gameObject == target) {
            UIInput::Execute<H>(target, e, method);
            m_isBeginDrag = true;
            return;
        }
}

void GestureSlider::OnPointerDown(const PointerEventPtr& e) {
    if (!Valid(e)) return;
    m_downPos = e->position;
    if (enableEventPass) PassPointer<engine::ui::IPointerDownHandler>(e, &engine::ui::IPointerDownHandler::OnPointerDown);
}

void GestureSlider::OnPointerUp(const PointerEventPtr& e) {
    if (!Valid(e)) return;
    m_upPos = e->position;
    const float dx = m_upPos.x - m_downPos.x, dy = m_upPos.y - m_downPos.y;
    m_downPos = {};
    m_upPos = {};
    // Only dx decides a swipe: a press at x 400 released at 560 gives 160 and calls OnPrePage,
    // released at 240 it gives -160 and calls OnNextPage. A move of 100 does neither and is no
    // click.
    if (dx >= kSwipeDistance) engine::InvokeIfSet(OnPrePage);
    else if (dx <= -kSwipeDistance) engine::InvokeIfSet(OnNextPage);
    else if (std::fabs(dx) <= kClickDistance && std::fabs(dy) <= kClickDistance) OnPointerClick(e);
}

void GestureSlider::OnPointerClick(const PointerEventPtr& e) {
    if (!Valid(e) || !enableEventPass) return;
    PassPointer<engine::ui::IPointerClickHandler>(e, &engine::ui::IPointerClickHandler::OnPointerClick);
}

void GestureSlider::OnInitializePotentialDrag(const PointerEventPtr& e) {
    if (Valid(e))
        PassDrag<engine::ui::IInitializePotentialDragHandler>(
            e, &engine::ui::IInitializePotentialDragHandler::OnInitializePotentialDrag, true, false);
}
void GestureSlider::OnBeginDrag(const PointerEventPtr& e) {
    if (Valid(e)) PassDrag<engine::ui::IBeginDragHandler>(e, &engine::ui::IBeginDragHandler::OnBeginDrag, false, false);
}
void GestureSlider::OnDrag(const PointerEventPtr& e) {
    if (Valid(e)) PassDrag<engine::ui::IDragHandler>(e, &engine::ui::IDragHandler::OnDrag, false, false);
}
void GestureSlider::OnEndDrag(const PointerEventPtr& e) {
    if (Valid(e)) PassDrag<engine::ui::IEndDragHandler>(e, &engine::ui::IEndDragHandler::OnEndDrag, false, true);
}
void GestureSlider::OnScroll(const PointerEventPtr& e) {
    if (Valid(e)) PassDrag<engine::ui::IScrollHandler>(e, &engine::ui::IScrollHandler::OnScroll, false, false);
}
