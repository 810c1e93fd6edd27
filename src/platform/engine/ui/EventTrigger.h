#pragma once
// The event trigger: a component that takes every pointer event its object receives and calls
// the calls listed for that kind of event in `triggers`, in order. Subclasses may override the
// handlers; an overridden handler replaces the entries' calls for its event. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "../Component.h"
#include "EventHandlers.h"

namespace engine::ui {

enum class EventTriggerType {
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    Drop = 6,
    Scroll = 7,
    InitializePotentialDrag = 12,
    BeginDrag = 13,
    EndDrag = 14,
};

class EventTrigger : public Behaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler {
public:
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        std::function<void(const PointerEventPtr&)> callback;
    };

    std::string GetTypeName() const override { return "EventTrigger"; }

    std::vector<Entry> triggers;

    void OnPointerEnter(const PointerEventPtr& e) override { Execute(EventTriggerType::PointerEnter, e); }
    void OnPointerExit(const PointerEventPtr& e) override { Execute(EventTriggerType::PointerExit, e); }
    void OnPointerDown(const PointerEventPtr& e) override { Execute(EventTriggerType::PointerDown, e); }
    void OnPointerUp(const PointerEventPtr& e) override { Execute(EventTriggerType::PointerUp, e); }
    void OnPointerClick(const PointerEventPtr& e) override { Execute(EventTriggerType::PointerClick, e); }
    void OnInitializePotentialDrag(const PointerEventPtr& e) override {
        Execute(EventTriggerType::InitializePotentialDrag, e);
    }
    void OnBeginDrag(const PointerEventPtr& e) override { Execute(EventTriggerType::BeginDrag, e); }
    void OnDrag(const PointerEventPtr& e) override { Execute(EventTriggerType::Drag, e); }
    void OnEndDrag(const PointerEventPtr& e) override { Execute(EventTriggerType::EndDrag, e); }
    void OnDrop(const PointerEventPtr& e) override { Execute(EventTriggerType::Drop, e); }
    void OnScroll(const PointerEventPtr& e) override { Execute(EventTriggerType::Scroll, e); }

private:
    // Copies the list first: a call may change it.
    void Execute(EventTriggerType id, const PointerEventPtr& e) {
        const auto entries = triggers;
        for (const auto& entry : entries)
            if (entry.eventID == id && entry.callback) entry.callback(e);
    }
};

}  // namespace engine::ui
