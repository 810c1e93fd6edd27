#pragma once
// Hands the device's back (escape) key to scripts.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"

namespace Orv {

class UIKeyHandler : public engine::Behaviour {
public:
    ORV_CALLBACK_TYPE(OnUIKeyEscape, "Orv.UIKeyHandler.OnUIKeyEscape", void());

    std::string GetTypeName() const override { return "UIKeyHandler"; }

    // May be null (no callback).
    std::shared_ptr<OnUIKeyEscape> OnUIKeyEscapeCallback;

protected:
    // In a frame where Escape went down.
    void Update() override;
};

}  // namespace Orv
