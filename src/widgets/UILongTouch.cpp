/*
 * Runs two clocks from one press, one for the single enter event and one for the repeats. The
 * pointer events set and clear the flags, and Update advances the clocks and raises what is due.
 * An exit stops both.
 */
#include "UILongTouch.h"

#include "engine/Time.h"

namespace Orv {

void UILongTouch::OnPointerDown(const engine::ui::PointerEventPtr&) {
    m_isRunning = true;
    m_isStartLongPress = true;
    m_time = 0;
    m_enterPending = true;
    m_enterElapsed = 0;
}

void UILongTouch::OnPointerUp(const engine::ui::PointerEventPtr&) {
    // The press itself ends with the exit the dispatcher reports after the release.
    m_isStartLongPress = false;
}

void UILongTouch::OnPointerExit(const engine::ui::PointerEventPtr&) {
    // The state is cleared before the calls below, so a handler that asks isRunning gets false.
    m_isRunning = false;
    m_isStartLongPress = false;
    m_enterPending = false;
    auto go = gameObject();
    if (auto h = onLongClickExitHandler) h->Invoke(go, m_cnt);
    if (m_delegate) m_delegate->OnLongClickExit(go, m_cnt);
}

void UILongTouch::ExecuteLongClickHandler() {
    // Counted before the calls, so a handler that reads count() finds this event included.
    ++m_cnt;
    if (auto h = onLongClickEnterHandler) h->Invoke(gameObject());
    if (m_delegate) m_delegate->OnLongClickEnter(gameObject());
}

void UILongTouch::Update() {
    const float dt = engine::Time::deltaTime();
    if (m_enterPending) {
        m_enterElapsed += dt;
        if (m_enterElapsed >= longPressTime) {
            m_enterPending = false;
            ExecuteLongClickHandler();
        }
    }
    if (!m_isRunning) return;
    m_time += dt;
    if (m_isStartLongPress) {
        if (m_time >= startLongPressTime) {
            m_isStartLongPress = false;
            // Subtracting keeps the overshoot. With the defaults, a press that reaches 1.05 s
            // carries 0.05 s over, so the first repeat comes about 1.2 s after the press.
            m_time -= startLongPressTime;
        }
        return;
    }
    if (m_time >= pressInterval) {
        m_time -= pressInterval;
        if (auto h = onLongClickExectuteHandler) h->Invoke(gameObject());
        if (m_delegate) m_delegate->OnLongClickExectute(gameObject());
    }
}

}  // namespace Orv
