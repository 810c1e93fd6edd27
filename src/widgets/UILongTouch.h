#pragma once
// Long press with repeats on a UI element. A press that lasts longPressTime raises the enter
// event; once startLongPressTime has passed since the press, a repeat is raised every
// pressInterval (at most one per frame, the remainder carried); leaving the element (the
// dispatcher reports an exit when a touch is released) ends the press and raises the exit event
// with the number of enter events this component has raised so far. Times are scaled game
// seconds. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/Events.h"
#include "engine/GameObject.h"
#include "engine/ui/EventHandlers.h"

namespace Orv {

// The receiver of a long press, with its operations in this order.
class UILongTouchDelegate {
public:
    virtual ~UILongTouchDelegate() = default;
    virtual void OnLongClickExectute(const std::shared_ptr<engine::GameObject>& gameObject) = 0;
    virtual void OnLongClickEnter(const std::shared_ptr<engine::GameObject>& gameObject) = 0;
    virtual void OnLongClickExit(const std::shared_ptr<engine::GameObject>& gameObject, int32_t cnt) = 0;
};

class UILongTouch : public engine::Behaviour,
                    public engine::ui::IPointerDownHandler,
                    public engine::ui::IPointerUpHandler,
                    public engine::ui::IPointerExitHandler {
public:
    std::string GetTypeName() const override { return "UILongTouch"; }

    float longPressTime = 0.5f;
    float startLongPressTime = 1.0f;
    float pressInterval = 0.2f;
    // Each called before the receiver's matching operation; may be null.
    std::shared_ptr<engine::EventAction<engine::GameObject>> onLongClickEnterHandler;
    std::shared_ptr<engine::EventAction<engine::GameObject>> onLongClickExectuteHandler;
    std::shared_ptr<engine::EventActionGameObjectInt> onLongClickExitHandler;

    const std::shared_ptr<UILongTouchDelegate>& Delegate() const { return m_delegate; }
    void SetDelegate(std::shared_ptr<UILongTouchDelegate> d) { m_delegate = std::move(d); }

    void OnPointerDown(const engine::ui::PointerEventPtr& eventData) override;
    void OnPointerUp(const engine::ui::PointerEventPtr& eventData) override;
    void OnPointerExit(const engine::ui::PointerEventPtr& eventData) override;

    bool isRunning() const { return m_isRunning; }
    // Enter events raised since the component was made (never reset).
    int32_t count() const { return m_cnt; }

protected:
    void Update() override;

private:
    void ExecuteLongClickHandler();

    std::shared_ptr<UILongTouchDelegate> m_delegate;
    bool m_isRunning = false;
    bool m_isStartLongPress = false;
    float m_time = 0;
    int32_t m_cnt = 0;
    bool m_enterPending = false;  // the delayed enter step
    float m_enterElapsed = 0;
};

}  // namespace Orv
