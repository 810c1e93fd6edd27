/*
 * Tracks the current event system among the enabled ones and the object each has selected, and
 * answers from UIInput's data whether a pointer is over an object.
 */
#include "EventSystem.h"

#include "../EnabledList.h"
#include "PointerEventData.h"
#include "UIInput.h"

namespace engine {

namespace {
EnabledList<EventSystem>& Enabled() {
    static EnabledList<EventSystem> systems;
    return systems;
}
}  // namespace

std::shared_ptr<EventSystem> EventSystem::current() {
    auto live = Enabled().Live();
    return live.empty() ? nullptr : live.back();
}

std::shared_ptr<GameObject> EventSystem::currentSelectedGameObject() const {
    // The selection is held weakly, so an object that is gone or destroyed reads as null.
    auto go = m_selected.lock();
    return IsAlive(go) ? go : nullptr;
}

void EventSystem::SetSelectedGameObject(const std::shared_ptr<GameObject>& go) { m_selected = go; }

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    // Negative ids read pointer 0.
    auto data = ui::UIInput::PointerData(pointerId < 0 ? 0 : pointerId);
    return data && IsAlive(data->pointerEnter);
}

void EventSystem::OnEnable() {
    Enabled().Add(std::static_pointer_cast<EventSystem>(shared_from_this()));
    // A selection still alive survives re-enabling; the first selected object only fills a gap.
    if (!currentSelectedGameObject() && IsAlive(firstSelectedGameObject)) m_selected = firstSelectedGameObject;
}

void EventSystem::OnDisable() { Enabled().Remove(this); }

}  // namespace engine
