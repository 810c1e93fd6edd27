/*
 * Declares a component that takes part in all three phases of a drag and has a separate script
 * callback for each. The pointer event of a phase is the single argument its callback type takes,
 * so scripts can follow a drag from start to finish through one object.
 */
#pragma once
// Hands the begin, move and end of a drag on its UI object to scripts.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/PointerEventData.h"
#include "engine/Transform.h"

namespace Orv {

class UIDragHandler : public engine::Behaviour,
                      public engine::ui::IBeginDragHandler,
                      public engine::ui::IDragHandler,
                      public engine::ui::IEndDragHandler {
public:
    // The three callback types share one signature but are distinct, so a callback made for one
    // phase cannot be assigned to another by mistake.
    ORV_CALLBACK_TYPE(OnUIBeginDragDelegate, "Orv.UIDragHandler.OnUIBeginDragDelegate",
                      void(std::shared_ptr<engine::PointerEventData> eventData));
    ORV_CALLBACK_TYPE(OnUIDragDelegate, "Orv.UIDragHandler.OnUIDragDelegate",
                      void(std::shared_ptr<engine::PointerEventData> eventData));
    ORV_CALLBACK_TYPE(OnUIEndDragDelegate, "Orv.UIDragHandler.OnUIEndDragDelegate",
                      void(std::shared_ptr<engine::PointerEventData> eventData));

    std::string GetTypeName() const override { return "UIDragHandler"; }

    // Each may be null (no callback).
    std::shared_ptr<OnUIBeginDragDelegate> OnUIBeginDrag;
    std::shared_ptr<OnUIDragDelegate> OnUIDrag;
    std::shared_ptr<OnUIEndDragDelegate> OnUIEndDrag;

    // The three overrides correspond one to one to the interfaces in the base list.
    void OnBeginDrag(const engine::ui::PointerEventPtr& eventData) override;
    void OnDrag(const engine::ui::PointerEventPtr& eventData) override;
    void OnEndDrag(const engine::ui::PointerEventPtr& eventData) override;
};

}  // namespace Orv
