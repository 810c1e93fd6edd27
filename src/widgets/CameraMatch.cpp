/*
 * Picks the viewport once, in Awake, by comparing the height-to-width ratios of the design frame
 * and the screen, which Statics works out once and keeps.
 */
#include "CameraMatch.h"

#include <stdexcept>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"

namespace Orv {

const CameraMatch::Rates& CameraMatch::Statics() {
    static const Rates rates = [] {
        Rates r{};
        r.DevelopWidth = 1334;
        r.DevelopHeigh = 750;
        r.DevelopRate = r.DevelopHeigh / r.DevelopWidth;
        r.curScreenHeight = engine::Screen::height();
        r.curScreenWidth = engine::Screen::width();
        const float w = static_cast<float>(r.curScreenWidth), h = static_cast<float>(r.curScreenHeight);
        r.ScreenRate = h / w;
        // On a 1334 x 1000 screen this is 750 / 1000 = 0.75, so Awake leaves an eighth of the
        // height free above and below.
        r.cameraRectHeightRate = r.DevelopHeigh / ((r.DevelopWidth / w) * h);
        r.cameraRectWidthRate = r.DevelopWidth / ((r.DevelopHeigh / h) * w);
        return r;
    }();
    return rates;
}

void CameraMatch::Awake() {
    const Rates& r = Statics();
    auto camera = GetComponent<engine::Camera>();
    if (!camera) throw std::runtime_error("CameraMatch: the object " + GetName() + " has no camera");
    if (r.DevelopRate <= r.ScreenRate) {
        // At least as tall as the design frame: bars above and below.
        camera->SetRect({0, (1 - r.cameraRectHeightRate) * 0.5f, 1, r.cameraRectHeightRate});
    } else {
        // On a 2000 x 750 screen the width rate is 1334 / 2000 = 0.667, which leaves about 0.167
        // of the width free on each side.
        camera->SetRect({(1 - r.cameraRectWidthRate) * 0.5f, 0, r.cameraRectWidthRate, 1});
    }
}

}  // namespace Orv
