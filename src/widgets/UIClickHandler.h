#pragma once
// Hands a click on its UI object to scripts.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/ui/PointerEventData.h"

namespace Orv {

class UIClickHandler : public engine::Behaviour {
public:
    ORV_CALLBACK_TYPE(OnUIClickDelegate, "Orv.UIClickHandler.OnUIClickDelegate",
                      void(std::shared_ptr<engine::PointerEventData> eventData));

    std::string GetTypeName() const override { return "UIClickHandler"; }

    // May be null (no callback).
    std::shared_ptr<OnUIClickDelegate> OnUIClick;
};

}  // namespace Orv
