#pragma once
// The pointer handlers a component implements to receive UI input. The input dispatcher
// (UIInput) looks for the first object, from the object under the pointer up through its
// parents, with an active and enabled component implementing the handler, and calls every such
// component of that object in component order.
//
//   class Knob : public engine::Behaviour, public engine::IPointerClickHandler {
//       void OnPointerClick(const std::shared_ptr<engine::PointerEventData>& e) override { ... }
//   };
#include <memory>

#include "PointerEventData.h"

namespace engine::ui {

using PointerEventPtr = std::shared_ptr<PointerEventData>;

class IEventSystemHandler {
public:
    virtual ~IEventSystemHandler() = default;
};

class IPointerEnterHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerEnter(const PointerEventPtr& eventData) = 0;
};

class IPointerExitHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerExit(const PointerEventPtr& eventData) = 0;
};

class IPointerDownHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerDown(const PointerEventPtr& eventData) = 0;
};

class IPointerUpHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerUp(const PointerEventPtr& eventData) = 0;
};

class IPointerClickHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerClick(const PointerEventPtr& eventData) = 0;
};

// Told when a press lands on an object that takes drags, before any movement.
class IInitializePotentialDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnInitializePotentialDrag(const PointerEventPtr& eventData) = 0;
};

class IBeginDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnBeginDrag(const PointerEventPtr& eventData) = 0;
};

class IDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDrag(const PointerEventPtr& eventData) = 0;
};

class IEndDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnEndDrag(const PointerEventPtr& eventData) = 0;
};

// Told when a drag ends over the object.
class IDropHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDrop(const PointerEventPtr& eventData) = 0;
};

class IScrollHandler : public virtual IEventSystemHandler {
public:
    virtual void OnScroll(const PointerEventPtr& eventData) = 0;
};

}  // namespace engine::ui
