#pragma once
// A click receiver for list contents and their controls (page dots, buttons on items): the
// handler is told the clicked object. The object needs a raycast-target graphic to be hit.
#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/EventHandlers.h"

namespace listview {

class ClickEventListener : public engine::Behaviour, public engine::ui::IPointerClickHandler {
public:
    using Handler = std::function<void(const std::shared_ptr<engine::GameObject>&)>;

    std::string GetTypeName() const override { return "ClickEventListener"; }

    // Replaces the handler; an empty one ignores clicks.
    void SetClickEventHandler(Handler handler) { m_handler = std::move(handler); }
    void OnPointerClick(const engine::ui::PointerEventPtr& eventData) override;

private:
    Handler m_handler;
};

}  // namespace listview
