#pragma once
// A draggable UI object: tells scripts when a drag of it begins and ends.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/GameObject.h"

namespace Orv {

class UIDragable : public engine::Behaviour {
public:
    ORV_CALLBACK_TYPE(VoidDelegate, "Orv.UIDragable.VoidDelegate", void(std::shared_ptr<engine::GameObject> obj));

    std::string GetTypeName() const override { return "UIDragable"; }

    // Each may be null (no callback).
    std::shared_ptr<VoidDelegate> beginHandler;
    std::shared_ptr<VoidDelegate> endHandler;
};

}  // namespace Orv
