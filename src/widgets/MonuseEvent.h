#pragma once
// Forwards the mouse events of its object's collider (enter, over, exit, down, up, drag, click,
// up-as-button) to scripts with a text the object carries. Nothing is raised while the first
// touch is over a UI object (when checkPointerOverGameObject is on); with no touch the pointer
// never counts as over UI. A click is armed by a down only when OnDown is set, and ends with
// the up or the exit.
#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/Math.h"
#include "engine/physics/MouseEvents.h"

class MonuseEvent : public engine::Behaviour, public engine::IMouseHandler {
public:
    ORV_CALLBACK_TYPE(MonuseDelegate, "MonuseEvent.MonuseDelegate",
                      void(std::shared_ptr<MonuseEvent> go, std::optional<std::string> parm));

    std::string GetTypeName() const override { return "MonuseEvent"; }

    // Each may be null (no callback).
    std::shared_ptr<MonuseDelegate> OnEnter;
    std::shared_ptr<MonuseDelegate> OnOver;
    std::shared_ptr<MonuseDelegate> OnExit;
    std::shared_ptr<MonuseDelegate> OnDown;
    std::shared_ptr<MonuseDelegate> OnUp;
    std::shared_ptr<MonuseDelegate> OnDrag;
    std::shared_ptr<MonuseDelegate> OnClick;
    std::shared_ptr<MonuseDelegate> OnUpAsButton;

    std::optional<std::string> parm = std::string();
    bool checkPointerOverGameObject = true;
    // Kept for scripts; the component reads none of them.
    engine::Vector3 cameraPostion;
    engine::Vector3 cameraRotation;
    engine::Vector3 CameraPostionForScreenCenter;
    engine::Vector3 CameraRotationForScreenCenter;

    bool clickArmed() const { return m_clickArmed; }

    void OnMouseEnter() override;
    void OnMouseOver() override;
    void OnMouseExit() override;
    void OnMouseDown() override;
    void OnMouseDrag() override;
    void OnMouseUp() override;
    void OnMouseUpAsButton() override;

private:
    bool OverUI() const;
    void Raise(const std::shared_ptr<MonuseDelegate>& cb);
    bool m_clickArmed = false;
};
