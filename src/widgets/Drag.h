#pragma once
// Follows a drag on its object and reports its begin, moves, end and plain clicks to scripts
// with the pointer's position.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/ui/EventHandlers.h"

namespace Orv {

class Drag : public engine::Behaviour,
             public engine::ui::IDragHandler,
             public engine::ui::IBeginDragHandler,
             public engine::ui::IEndDragHandler,
             public engine::ui::IPointerClickHandler {
public:
    ORV_CALLBACK_TYPE(OnDragingDelegate, "Orv.Drag.OnDragingDelegate", void(float x, float y));
    ORV_CALLBACK_TYPE(OnDragBeginDelegate, "Orv.Drag.OnDragBeginDelegate", void(float x, float y));
    ORV_CALLBACK_TYPE(OnDragEndDelegate, "Orv.Drag.OnDragEndDelegate", void(float x, float y));
    ORV_CALLBACK_TYPE(OnClickDelegate, "Orv.Drag.OnClickDelegate", void(float x, float y));

    std::string GetTypeName() const override { return "Drag"; }

    // Each may be null (no callback).
    std::shared_ptr<OnDragingDelegate> OnDraging;
    std::shared_ptr<OnDragBeginDelegate> OnDragBegin;
    std::shared_ptr<OnDragEndDelegate> OnDragEnd;
    std::shared_ptr<OnClickDelegate> OnClick;

    // Each calls its callback with the pointer's screen position; a null event does nothing.
    void OnDrag(const engine::ui::PointerEventPtr& eventData) override;
    void OnBeginDrag(const engine::ui::PointerEventPtr& eventData) override;
    void OnEndDrag(const engine::ui::PointerEventPtr& eventData) override;
    void OnPointerClick(const engine::ui::PointerEventPtr& eventData) override;
};

}  // namespace Orv
