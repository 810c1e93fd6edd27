#include "Canvas.h"

#include <algorithm>
#include <cmath>

#include "../GameObject.h"
#include "../Screen.h"

namespace engine {

float Canvas::scaleFactor() const {
    auto go = gameObject();
    auto scaler = go ? go->GetComponent<CanvasScaler>() : nullptr;
    return scaler ? scaler->ComputeScaleFactor() : 1.0f;
}

float CanvasScaler::ComputeScaleFactor() const {
    float f = 1;
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize: f = scaleFactor; break;
        case ScaleMode::ConstantPhysicalSize: f = 1; break;
        case ScaleMode::ScaleWithScreenSize: {
            if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0)) return 1;
            const float rw = static_cast<float>(Screen::width()) / referenceResolution.x;
            const float rh = static_cast<float>(Screen::height()) / referenceResolution.y;
            switch (screenMatchMode) {
                case ScreenMatchMode::MatchWidthOrHeight: {
                    const float k = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
                    f = std::exp2(std::log2(rw) * (1 - k) + std::log2(rh) * k);
                    break;
                }
                case ScreenMatchMode::Expand: f = std::min(rw, rh); break;
                case ScreenMatchMode::Shrink: f = std::max(rw, rh); break;
            }
            break;
        }
    }
    return std::isfinite(f) && f > 0 ? f : 1.0f;
}

}  // namespace engine
