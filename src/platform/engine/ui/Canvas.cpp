/*
 * Works out the scale of UI units and keeps camera-space canvases fitted to their camera's view. A
 * canvas sits in a shared list while enabled, and placement walks that list, taking the factor
 * from the scaler on the canvas's own object and the pixel area from the camera. A forced update
 * places canvases before it rebuilds graphics.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

#include "../Camera.h"
#include "../EnabledList.h"
#include "../GameObject.h"
#include "../Screen.h"
#include "../Transform.h"
#include "Graphic.h"

namespace engine {

namespace {
EnabledList<Canvas>& Enabled() {
    static EnabledList<Canvas> canvases;
    return canvases;
}

bool LiveCamera(const std::shared_ptr<Camera>& cam) { return IsAlive(cam) && cam->isActiveAndEnabled(); }
}  // namespace

float CanvasScaler::FactorFor(float width, float height) const {
    // Both modes other than ScaleWithScreenSize use the fixed factor; a zero, negative or
    // non-finite one becomes 1, since PlaceInCameraView divides by the result.
    if (uiScaleMode != ScaleMode::ScaleWithScreenSize) return scaleFactor > 0 && std::isfinite(scaleFactor) ? scaleFactor : 1;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || width <= 0 || height <= 0) return 1;
    const float sx = width / referenceResolution.x;
    const float sy = height / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand: return std::min(sx, sy);
        case ScreenMatchMode::Shrink: return std::max(sx, sy);
        case ScreenMatchMode::MatchWidthOrHeight:
        default: {
            // Between the two ratios on a log scale, so that halving and doubling weigh alike.
            const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
            // With sx 2, sy 1 and a match of 0.5 this gives exp2(0.5), about 1.41; a match of 0
            // gives sx and 1 gives sy. The size check at the top keeps zero and negative ratios
            // out of log2.
            return std::exp2(std::log2(sx) * (1 - m) + std::log2(sy) * m);
        }
    }
}

std::shared_ptr<Canvas> Canvas::rootCanvas() const {
    std::shared_ptr<Canvas> root = std::static_pointer_cast<Canvas>(std::const_pointer_cast<Object>(shared_from_this()));
    auto t = transform();
    for (auto p = t ? t->parent() : nullptr; p; p = p->parent()) {
        auto go = p->gameObject();
        if (!go) continue;
        // Overwritten at each enabled canvas on the way up, so the last one found wins; disabled
        // ones are passed over without ending the walk.
        if (auto c = go->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) root = c;
    }
    return root;
}

float Canvas::scaleFactor() const {
    float w = static_cast<float>(Screen::width());
    float h = static_cast<float>(Screen::height());
    if (renderMode == RenderMode::ScreenSpaceCamera && LiveCamera(worldCamera)) {
        const Rect p = worldCamera->pixelRect();
        w = p.width;
        h = p.height;
    }
    auto go = gameObject();
    auto scaler = go ? go->GetComponent<CanvasScaler>() : nullptr;
    return scaler && scaler->isActiveAndEnabled() ? scaler->FactorFor(w, h) : 1.0f;
}

void Canvas::PlaceInCameraView() {
    if (renderMode != RenderMode::ScreenSpaceCamera || !LiveCamera(worldCamera)) return;
    if (rootCanvas().get() != this) return;
    auto rt = std::dynamic_pointer_cast<RectTransform>(transform());
    auto camT = worldCamera->transform();
    if (!rt || !camT) return;
    const float factor = scaleFactor();
    const Rect pixels = worldCamera->pixelRect();
    const float distance = planeDistance;
    const float perPixel = worldCamera->WorldUnitsPerPixel(distance);
    // Lines the canvas's centre up with the viewport's centre.
    const Vector3 centre = worldCamera->ScreenToWorldPoint(
        {pixels.x + pixels.width * 0.5f, pixels.y + pixels.height * 0.5f, distance});
    rt->pivot = {0.5f, 0.5f};
    // A viewport 1600 pixels wide at factor 2 becomes 800 units, which the scale of perPixel * 2
    // set below spreads over 1600 pixels again.
    rt->sizeDelta = {pixels.width / factor, pixels.height / factor};
    rt->SetRotation(camT->rotation());
    rt->SetPosition(centre);
    const float s = perPixel * factor;
    auto parent = rt->parent();
    const Vector3 parentScale = parent ? parent->lossyScale() : Vector3::one();
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    // The parent's scale multiplies the local one, so it is divided out to leave s in the world; a
    // zero parent axis keeps s undivided.
    rt->SetLocalScale({div(s, parentScale.x), div(s, parentScale.y), div(s, parentScale.z)});
}

void Canvas::PlaceCameraCanvases() {
    for (const auto& c : Enabled().Live()) c->PlaceInCameraView();
}

void Canvas::ForceUpdateCanvases() {
    PlaceCameraCanvases();
    ui::Graphic::RebuildDirtyGraphics();
}

void Canvas::OnEnable() {
    Enabled().Add(std::static_pointer_cast<Canvas>(shared_from_this()));
    PlaceInCameraView();
}

void Canvas::OnDisable() { Enabled().Remove(this); }

}  // namespace engine
