#include "Raycast.h"

#include "../GameObject.h"
#include "../Transform.h"
#include "Graphic.h"
#include "RectTransformUtility.h"

namespace engine::ui {

bool RectClip::Contains(const Vector2& p) const {
    auto rt = std::dynamic_pointer_cast<RectTransform>(transform());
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
        bool clipped = false;
        for (auto t = g->transform(); t && !clipped; t = t->parent()) {
            auto clip = t->gameObject()->GetComponent<RectClip>();
            clipped = clip && clip->isActiveAndEnabled() && !clip->Contains(p);
            if (t->gameObject() == root) break;
        }
        if (!clipped) hits.push_back(g);
    }
    return {hits.rbegin(), hits.rend()};
}

}  // namespace engine::ui
