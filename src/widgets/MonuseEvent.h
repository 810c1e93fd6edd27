#pragma once
// Forwards the mouse events of its object's collider (enter, over, exit, down, up, drag, click)
// to scripts with a text the object carries.
#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"

class MonuseEvent : public engine::Behaviour {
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
};
