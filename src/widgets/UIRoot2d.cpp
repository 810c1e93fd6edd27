#include "UIRoot2d.h"

#include "engine/ui/Canvas.h"

namespace Orv {

std::shared_ptr<UIRoot2d> UIRoot2d::m_s_instance;

void UIRoot2d::Awake() {
    m_s_instance = std::static_pointer_cast<UIRoot2d>(shared_from_this());
    engine::DontDestroyOnLoad(gameObject());
}

engine::Vector2 UIRoot2d::ReferenceResolution() const {
    auto scaler = GetComponent<engine::CanvasScaler>();
    return scaler ? scaler->referenceResolution : engine::Vector2{0, 0};
}

}  // namespace Orv
