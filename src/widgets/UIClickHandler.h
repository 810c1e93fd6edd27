#pragma once
// Hands a click on its UI object to scripts and, when enableEventPass is on, on to the UI
// objects under the pointer below it: the first that takes clicks, or every one with
// EnablePassAll. A handed-on click reaches each object once, so handlers handing clicks to each
// other end.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/PointerEventData.h"
#include "engine/Transform.h"

namespace Orv {

class UIClickHandler : public engine::Behaviour, public engine::ui::IPointerClickHandler {
public:
    ORV_CALLBACK_TYPE(OnUIClickDelegate, "Orv.UIClickHandler.OnUIClickDelegate",
                      void(std::shared_ptr<engine::PointerEventData> eventData));

    std::string GetTypeName() const override { return "UIClickHandler"; }

    // May be null (no callback).
    std::shared_ptr<OnUIClickDelegate> OnUIClick;
    bool enableEventPass = false;
    bool EnablePassAll = false;

    void OnPointerClick(const engine::ui::PointerEventPtr& eventData) override;
};

}  // namespace Orv
