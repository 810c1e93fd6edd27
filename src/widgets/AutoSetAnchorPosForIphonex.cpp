/*
 * Keeps a UI rect clear of the notch and home bar. Awake compares the screen size with two fixed
 * ones and, on a match, turns the insets into canvas units through the scaler's reference height.
 * The size test comes first, so on other screens a missing rect transform or scaler raises no
 * error.
 */
#include "AutoSetAnchorPosForIphonex.h"

#include <stdexcept>

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"

namespace {
// The notch: 132 of the screen's 2436 pixels.
constexpr float kNotchFraction = 0.0541872f;
constexpr float kNotchPixels = 132;
constexpr float kHomeBarFraction = 0.056f;

float ReferenceHeight(const std::shared_ptr<engine::Canvas>& canvas) {
    auto scaler = engine::IsAlive(canvas) ? canvas->GetComponent<engine::CanvasScaler>() : nullptr;
    if (!scaler) throw std::runtime_error("AutoSetAnchorPosForIphonex: mCanvas has no canvas scaler");
    return scaler->referenceResolution.y;
}
}  // namespace

void AutoSetAnchorPosForIphonex::Awake() {
    const int w = engine::Screen::width(), h = engine::Screen::height();
    const bool portrait = w == 1125 && h == 2436;
    const bool landscape = w == 2436 && h == 1125;
    if (!portrait && !landscape) return;
    auto rect = std::dynamic_pointer_cast<engine::RectTransform>(transform());
    if (!rect) throw std::runtime_error("AutoSetAnchorPosForIphonex: the object " + GetName() + " has no RectTransform");
    const float refH = ReferenceHeight(mCanvas);
    if (portrait) {
        rect->SetOffsetMin({0, refH * kNotchFraction});
        rect->SetOffsetMax({0, -refH * kNotchFraction});
    } else {
        // With a reference height of 750 the side inset is 750 / 1125 * 132 = 88 units.
        const float side = refH / 1125 * kNotchPixels;
        rect->SetOffsetMin({side, refH * kHomeBarFraction});
        rect->SetOffsetMax({-side, 0});
    }
}
