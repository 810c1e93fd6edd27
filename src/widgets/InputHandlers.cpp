// The small input handlers: drags, clicks with hand-on, drops, drag copies, the back key and
// click-or-long-press.
#include <algorithm>
#include <memory>
#include <vector>

#include "assets/AssetsUtils.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UIInput.h"
#include "widgets/Drag.h"
#include "widgets/LongPressOrClickEventTrigger.h"
#include "widgets/UIClickHandler.h"
#include "widgets/UIDragHandler.h"
#include "widgets/UIDragable.h"
#include "widgets/UIDropable.h"
#include "widgets/UIKeyHandler.h"

using engine::ui::PointerEventPtr;

namespace Orv {

namespace {
// Turns a pointer event into a call with two numbers, the x and y of its position. A null callback
// or a null event drops the call, because the position has to be read from the event.
template <class D>
void CallAt(const std::shared_ptr<D>& cb, const PointerEventPtr& e) {
    if (cb && e) cb->Invoke(e->position.x, e->position.y);
}
// Unlike CallAt, this tests the callback alone and hands the event on as it is, so a receiver can
// get a null event.
template <class D>
void CallWith(const std::shared_ptr<D>& cb, const PointerEventPtr& e) {
    if (cb) cb->Invoke(e);
}
}  // namespace

// ---- Drag ------------------------------------------------------------------------------

void Drag::OnDrag(const PointerEventPtr& e) { CallAt(OnDraging, e); }
void Drag::OnBeginDrag(const PointerEventPtr& e) { CallAt(OnDragBegin, e); }
void Drag::OnEndDrag(const PointerEventPtr& e) { CallAt(OnDragEnd, e); }
void Drag::OnPointerClick(const PointerEventPtr& e) { CallAt(OnClick, e); }

// ---- UIDragHandler ---------------------------------------------------------------------

void UIDragHandler::OnBeginDrag(const PointerEventPtr& e) { CallWith(OnUIBeginDrag, e); }
void UIDragHandler::OnDrag(const PointerEventPtr& e) { CallWith(OnUIDrag, e); }
void UIDragHandler::OnEndDrag(const PointerEventPtr& e) { CallWith(OnUIEndDrag, e); }

// ---- UIClickHandler --------------------------------------------------------------------

namespace {
// The objects a click being handed on has reached, so that handlers handing clicks to each
// other stop; empty outside a hand-on.
std::vector<std::weak_ptr<engine::GameObject>>& HandedTo() {
    // One list serves every UIClickHandler, since a nested OnPointerClick must see what the outer
    // one has already reached. The weak pointers keep no object alive during the hand-on.
    static std::vector<std::weak_ptr<engine::GameObject>> reached;
    return reached;
}
bool Reached(const std::shared_ptr<engine::GameObject>& go) {
    // An expired entry locks to null and would equal a null argument, so the loop in
    // OnPointerClick rules out null objects before asking.
    for (const auto& w : HandedTo())
        if (w.lock() == go) return true;
    return false;
}
}  // namespace

// Calls its own callback first, then repeats the click on the other objects under the pointer.
// Take handlers A, B and C stacked, all passing events on, with EnablePassAll off: A lists itself
// and executes B, whose nested call skips A and executes C. Each loop then breaks after its one
// handled hit, and A clears the list.
void UIClickHandler::OnPointerClick(const PointerEventPtr& e) {
    CallWith(OnUIClick, e);
    // Read after the callback has run, so a callback that changes enableEventPass affects this
    // same click.
    if (!enableEventPass || !e) return;
    if (!engine::EventSystem::current()) return;
    // Must be read before anything is pushed: only the call that found the list empty may clear
    // it. A nested call that cleared it would let handlers reach each other again.
    const bool outermost = HandedTo().empty();
    auto self = gameObject();
    if (outermost) HandedTo().push_back(self);
    // Does nothing for the outermost call, which has just added itself. It matters when a nested
    // call arrives for an object that the loop below did not list.
    if (!Reached(self)) HandedTo().push_back(self);
    const auto current = e->pointerCurrentRaycast.gameObject;
    for (const auto& hit : engine::ui::UIInput::RaycastAll(e->position)) {
        const auto& go = hit.gameObject;
        // The object the pointer hit may differ from self, for example a child graphic, so it is
        // excluded separately from the reached ones.
        if (!go || go == current || Reached(go)) continue;
        // Listed before Execute, because the nested OnPointerClick runs inside that call and has
        // to find the object already marked.
        HandedTo().push_back(go);
        const bool handled = engine::ui::UIInput::Execute<engine::ui::IPointerClickHandler>(
            go, e, &engine::ui::IPointerClickHandler::OnPointerClick);
        // A hit that does not handle the click never ends the loop, so the click falls through to
        // the next one. With EnablePassAll the loop goes on after handled hits too.
        if (handled && !EnablePassAll) break;
    }
    if (outermost) HandedTo().clear();
}

// ---- UIDropable ------------------------------------------------------------------------

namespace {
// Enter and exit count only during a drag whose object is still alive, so a plain hover raises
// nothing.
bool BeingDragged(const PointerEventPtr& e) { return e && e->dragging && engine::IsAlive(e->pointerDrag); }
std::shared_ptr<engine::GameObject> DraggedOf(const PointerEventPtr& e) { return e ? e->pointerDrag : nullptr; }
}  // namespace

void UIDropable::OnPointerEnter(const PointerEventPtr& e) {
    if (enterHandler && BeingDragged(e)) enterHandler->Invoke(DraggedOf(e));
}
void UIDropable::OnPointerExit(const PointerEventPtr& e) {
    if (exitHandler && BeingDragged(e)) exitHandler->Invoke(DraggedOf(e));
}
// The handler is invoked without the BeingDragged test, so it must accept a null object.
void UIDropable::OnDrop(const PointerEventPtr& e) {
    if (dropHandler) dropHandler->Invoke(DraggedOf(e));
}

// ---- UIDragable ------------------------------------------------------------------------

void UIDragable::OnBeginDrag(const PointerEventPtr& e) {
    if (!copyPrefab) return;
    auto copy = AssetsUtils::NewGameObject(copyPrefab, true);
    if (!engine::IsAlive(copy)) return;
    m_copy = copy;
    // False keeps the local placement of the copy, now relative to the container, instead of
    // preserving its world position.
    copy->transform()->SetParent(container, false);
    auto group = copy->GetComponent<engine::CanvasGroup>();
    if (!group) group = copy->AddComponent<engine::CanvasGroup>();
    // The copy sits under the pointer. If it blocked raycasts, it would be hit in place of the
    // drop target beneath it.
    group->blocksRaycasts = false;
    m_copyRect = std::dynamic_pointer_cast<engine::RectTransform>(copy->transform());
    // The handler sees the copy before it is moved to the pointer. It may even destroy it, as
    // FollowPointer checks again that it is alive.
    if (beginHandler) beginHandler->Invoke(copy);
    FollowPointer(e);
}

void UIDragable::OnDrag(const PointerEventPtr& e) { FollowPointer(e); }

// The copy is not destroyed here; the end handler receives it.
void UIDragable::OnEndDrag(const PointerEventPtr&) {
    if (!engine::IsAlive(m_copy) || !engine::IsAlive(m_copyRect)) return;
    if (endHandler) endHandler->Invoke(m_copy);
}

void UIDragable::FollowPointer(const PointerEventPtr& e) {
    if (!e || !engine::IsAlive(m_copy) || !engine::IsAlive(m_copyRect)) return;
    engine::Vector3 world;
    const auto cam = engine::IsAlive(renderCam) ? renderCam : nullptr;
    // Projects the pointer onto the plane of the copy's own rectangle. When that fails, the copy
    // stays at its last position.
    if (engine::RectTransformUtility::ScreenPointToWorldPointInRectangle(m_copyRect, e->position, cam, world))
        m_copyRect->SetPosition(world);
}

// ---- UIKeyHandler ----------------------------------------------------------------------

void UIKeyHandler::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape) && OnUIKeyEscapeCallback) OnUIKeyEscapeCallback->Invoke();
}

}  // namespace Orv

// ---- LongPressOrClickEventTrigger --------------------------------------------------------

void LongPressOrClickEventTrigger::OnPointerDown(const PointerEventPtr&) {
    m_pressTime = engine::Time::time();
    m_pressed = true;
    m_longPress = false;
}

void LongPressOrClickEventTrigger::Update() {
    // Nothing latches after the first report. With the threshold at 0.1 and a press at 2.00, a
    // frame at 2.08 reports nothing, while frames at 2.12 and 2.14 both do.
    if (!m_pressed || !(engine::Time::time() - m_pressTime > durationThreshold)) return;
    m_longPress = true;
    onLongPress->Invoke();
    if (OnLongPressBegin) OnLongPressBegin->Invoke();
}

// Stops further long-press frames but leaves m_longPress set, so a release after sliding off still
// raises the long-press exit.
void LongPressOrClickEventTrigger::OnPointerExit(const PointerEventPtr&) { m_pressed = false; }

void LongPressOrClickEventTrigger::OnPointerUp(const PointerEventPtr&) {
    if (m_longPress) {
        onLongPressExit->Invoke();
        if (OnLongPressExit) OnLongPressExit->Invoke();
    }
    // The long-press mark stays until the next press, so the click ending a long press is
    // dropped.
    m_pressed = false;
}

void LongPressOrClickEventTrigger::OnPointerClick(const PointerEventPtr&) {
    if (m_longPress) return;
    onClick->Invoke();
    if (OnClick) OnClick->Invoke();
}
