#include "ClickEventListener.h"

namespace listview {

void ClickEventListener::OnPointerClick(const engine::ui::PointerEventPtr&) {
    // A copy: the handler may replace itself.
    if (Handler h = m_handler) h(gameObject());
}

}  // namespace listview
