#pragma once
// Tells a long press on its UI object apart from a click and reports either to scripts: every
// frame of a press held longer than durationThreshold (game time) is a long-press frame; the
// release of a long press raises the long-press exit; a click after a long press is dropped
// (only the next press clears the long-press mark). Engine events first, then the callbacks.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UIEvent.h"

class LongPressOrClickEventTrigger : public engine::Behaviour,
                                     public engine::ui::IPointerDownHandler,
                                     public engine::ui::IPointerUpHandler,
                                     public engine::ui::IPointerExitHandler,
                                     public engine::ui::IPointerClickHandler {
public:
    ORV_CALLBACK_TYPE(OnLongPressDelegate, "LongPressOrClickEventTrigger.OnLongPressDelegate", void());
    ORV_CALLBACK_TYPE(OnClickDelegate, "LongPressOrClickEventTrigger.OnClickDelegate", void());
    ORV_CALLBACK_TYPE(OnLongPressExitDelegate, "LongPressOrClickEventTrigger.OnLongPressExitDelegate", void());

    std::string GetTypeName() const override { return "LongPressOrClickEventTrigger"; }

    // Each may be null (no callback).
    std::shared_ptr<OnLongPressDelegate> OnLongPressBegin;
    std::shared_ptr<OnClickDelegate> OnClick;
    std::shared_ptr<OnLongPressExitDelegate> OnLongPressExit;

    float durationThreshold = 0.1f;
    const std::shared_ptr<engine::ui::UIEventVoid> onLongPress = std::make_shared<engine::ui::UIEventVoid>();
    const std::shared_ptr<engine::ui::UIEventVoid> onClick = std::make_shared<engine::ui::UIEventVoid>();
    const std::shared_ptr<engine::ui::UIEventVoid> onLongPressExit = std::make_shared<engine::ui::UIEventVoid>();

    void OnPointerDown(const engine::ui::PointerEventPtr& eventData) override;
    void OnPointerUp(const engine::ui::PointerEventPtr& eventData) override;
    void OnPointerExit(const engine::ui::PointerEventPtr& eventData) override;
    void OnPointerClick(const engine::ui::PointerEventPtr& eventData) override;

protected:
    void Update() override;

private:
    float m_pressTime = 0;
    bool m_pressed = false;
    bool m_longPress = false;
};
