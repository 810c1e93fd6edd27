#pragma once
// Pointer helpers that work without scripts: press scaling of buttons, polygon and alpha hit
// areas, a listener of every pointer event, an input field's holder and the development switch
// of raycast targets. Main thread only.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEventData.h"

namespace engine::ui {
class Button;
class InputField;
}  // namespace engine::ui

// Scales a button's target up while pressed and back when released (linear tweens that stop
// the target's running ones where they stand). Needs a button on its own object: without one
// it logs an error when it starts and does nothing.
class ButtonPointerScale : public engine::Behaviour,
                           public engine::ui::IPointerDownHandler,
                           public engine::ui::IPointerUpHandler {
public:
    std::string GetTypeName() const override { return "ButtonPointerScale"; }

    engine::Vector3 targetScale{1.1f, 1.1f, 1.1f};
    float scaleTime = 0.2f;
    // The transform scaled; its own when unset.
    std::shared_ptr<engine::Transform> targetScaleTF;

    void OnPointerDown(const engine::ui::PointerEventPtr& eventData) override;
    void OnPointerUp(const engine::ui::PointerEventPtr& eventData) override;

protected:
    void Start() override;

private:
    void ScaleTo(const engine::Vector3& scale);
    std::weak_ptr<engine::ui::Button> m_button;
    std::weak_ptr<engine::Transform> m_target;
    engine::Vector3 m_restScale{1, 1, 1};
    bool m_ready = false;
};

// An invisible image (it draws nothing) whose hit area is the polygon of the 2D polygon
// collider on its object (found on first use), in the image's local rectangle coordinates.
// Without the collider nothing hits it.
class NonRectangularButtonImage : public engine::ui::Image {
public:
    std::string GetTypeName() const override { return "NonRectangularButtonImage"; }

    std::shared_ptr<engine::PolygonCollider2D> areaPolygon() const;

    bool IsRaycastLocationValid(const engine::Vector2& screen,
                                const std::shared_ptr<engine::Camera>& cam) const override;

protected:
    void OnPopulateMesh(std::vector<engine::ui::UIVertex>& vertices) override;

private:
    mutable std::weak_ptr<engine::PolygonCollider2D> m_areaPolygon;
};

// Every pointer event of its object to a script-set call with the object and the event; the
// event trigger's own entries are not called for these eight events.
class EventListener : public engine::ui::EventTrigger {
public:
    ORV_CALLBACK_TYPE(VoidDelegate, "EventListener.VoidDelegate",
                      void(std::shared_ptr<engine::GameObject> go, std::shared_ptr<engine::PointerEventData> eventData));

    std::string GetTypeName() const override { return "EventListener"; }

    // The object's listener, added when it has none; null for a missing or destroyed object.
    static std::shared_ptr<EventListener> Get(const std::shared_ptr<engine::GameObject>& go);

    // Each may be null (no callback).
    std::shared_ptr<VoidDelegate> onClick;
    std::shared_ptr<VoidDelegate> onDown;
    std::shared_ptr<VoidDelegate> onEnter;
    std::shared_ptr<VoidDelegate> onExit;
    std::shared_ptr<VoidDelegate> onUp;
    std::shared_ptr<VoidDelegate> onDragBegin;
    std::shared_ptr<VoidDelegate> onDrag;
    std::shared_ptr<VoidDelegate> onDragEnd;

    void OnPointerClick(const engine::ui::PointerEventPtr& e) override { Raise(onClick, e); }
    void OnPointerDown(const engine::ui::PointerEventPtr& e) override { Raise(onDown, e); }
    void OnPointerEnter(const engine::ui::PointerEventPtr& e) override { Raise(onEnter, e); }
    void OnPointerExit(const engine::ui::PointerEventPtr& e) override { Raise(onExit, e); }
    void OnPointerUp(const engine::ui::PointerEventPtr& e) override { Raise(onUp, e); }
    void OnBeginDrag(const engine::ui::PointerEventPtr& e) override { Raise(onDragBegin, e); }
    void OnDrag(const engine::ui::PointerEventPtr& e) override { Raise(onDrag, e); }
    void OnEndDrag(const engine::ui::PointerEventPtr& e) override { Raise(onDragEnd, e); }

private:
    void Raise(const std::shared_ptr<VoidDelegate>& cb, const engine::ui::PointerEventPtr& e) {
        if (cb) cb->Invoke(gameObject(), e);
    }
};

namespace Orv {

// Gives the image on its object an alpha hit-test threshold of 0.1 when it starts and writes
// the object's name to the log at each click. Without an image: one error at start, then
// nothing.
class UIPolygonClick : public engine::Behaviour, public engine::ui::IPointerClickHandler {
public:
    std::string GetTypeName() const override { return "UIPolygonClick"; }
    void OnPointerClick(const engine::ui::PointerEventPtr& eventData) override;

protected:
    void Start() override;

private:
    bool m_ready = false;
};

}  // namespace Orv

// Holds an input field for content; its click and exit do nothing.
class Inputs : public engine::Behaviour,
               public engine::ui::IPointerClickHandler,
               public engine::ui::IPointerExitHandler {
public:
    std::string GetTypeName() const override { return "Inputs"; }
    std::shared_ptr<engine::ui::InputField> input;
    bool isShowKeyboard = false;
    void OnPointerClick(const engine::ui::PointerEventPtr&) override {}
    void OnPointerExit(const engine::ui::PointerEventPtr&) override {}
};

// Development switches of the raycast targets of every UI graphic in the loaded scenes.
class RaycastTargetManager : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "RaycastTargetManager"; }
    // The colour the development editor outlines raycast targets in (there is no editor here).
    engine::Color maskableGraphicColor{1, 0, 0, 1};

    // Switches every graphic's raycast target off; with offFilterBtn, graphics whose object also
    // holds a button keep theirs. Returns how many were switched.
    static int RaycastTargetAllCallOff(bool offFilterBtn);
    // Switches it on for every graphic; returns how many.
    static int RaycastTargetAllCallOn();
};
