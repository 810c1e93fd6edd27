#pragma once
// A UI drop target: tells scripts when a dragged object enters, leaves or is dropped on it.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/GameObject.h"
#include "engine/ui/EventHandlers.h"

namespace Orv {

class UIDropable : public engine::Behaviour,
                   public engine::ui::IPointerEnterHandler,
                   public engine::ui::IPointerExitHandler,
                   public engine::ui::IDropHandler {
public:
    ORV_CALLBACK_TYPE(VoidDelegate, "Orv.UIDropable.VoidDelegate", void(std::shared_ptr<engine::GameObject> obj));

    std::string GetTypeName() const override { return "UIDropable"; }

    // Each may be null (no callback).
    std::shared_ptr<VoidDelegate> enterHandler;
    std::shared_ptr<VoidDelegate> exitHandler;
    std::shared_ptr<VoidDelegate> dropHandler;

    // Enter and exit report the dragged object only while a drag is going; drop always.
    void OnPointerEnter(const engine::ui::PointerEventPtr& eventData) override;
    void OnPointerExit(const engine::ui::PointerEventPtr& eventData) override;
    void OnDrop(const engine::ui::PointerEventPtr& eventData) override;
};

}  // namespace Orv
