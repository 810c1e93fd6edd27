/*
 * Finds the graphics that a screen point hits. Raycast walks the graphics under its own object,
 * drops those whose flags or shape rule them out, and asks ClippedAt whether a mask on the way up
 * cuts the point away. ClippedAt relies on RectClip::Contains, which tests the point through
 * RectTransformUtility with the camera of the mask's canvas. Of searches the other way, from a
 * graphic up to its raycaster.
 */
#include "Raycast.h"

#include "../GameObject.h"
#include "../Transform.h"
#include "Graphic.h"
#include "RectTransformUtility.h"

namespace engine::ui {

bool RectClip::Contains(const Vector2& p) const {
    auto rt = std::dynamic_pointer_cast<RectTransform>(transform());
    // A mask without a RectTransform contains no point, so while enabled it hides everything under
    // it.
    if (!rt) return false;
    return RectTransformUtility::RectangleContainsScreenPoint(rt, p, RectTransformUtility::EventCameraOf(*rt));
}

std::vector<std::shared_ptr<Graphic>> GraphicRaycaster::Raycast(const Vector2& p) const {
    std::vector<std::shared_ptr<Graphic>> hits;
    auto root = gameObject();
    if (!root || !isActiveAndEnabled()) return hits;
    // Children come after their parents in this order, so the last hit is drawn on top.
    for (const auto& g : root->GetComponentsInChildren<Graphic>(false)) {
        if (!g->raycastTarget || !g->isActiveAndEnabled() || !g->ContainsScreenPoint(p)) continue;
        if (!ClippedAt(*g, p, root.get())) hits.push_back(g);
    }
    return {hits.rbegin(), hits.rend()};
}

bool GraphicRaycaster::ClippedAt(const Graphic& g, const Vector2& p, const GameObject* top) {
    for (auto t = g.transform(); t; t = t->parent()) {
        auto go = t->gameObject();
        if (!go) continue;
        auto clip = go->GetComponent<RectClip>();
        if (clip && clip->isActiveAndEnabled() && !clip->Contains(p)) return true;
        if (go.get() == top) break;
    }
    return false;
}

std::shared_ptr<GraphicRaycaster> GraphicRaycaster::Of(const Graphic& g) {
    for (auto t = g.transform(); t; t = t->parent()) {
        auto go = t->gameObject();
        if (!go) continue;
        auto raycaster = go->GetComponent<GraphicRaycaster>();
        if (raycaster && raycaster->isActiveAndEnabled()) return raycaster;
    }
    return nullptr;
}

}  // namespace engine::ui
