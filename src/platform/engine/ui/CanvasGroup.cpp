#include "CanvasGroup.h"

#include "../GameObject.h"
#include "../Transform.h"

namespace engine {

namespace {
// Calls fn on each enabled group from t upward until one ignores its parents; fn returns
// false to stop.
template <class Fn>
void ForEachGroup(const Transform& t, Fn fn) {
    auto self = std::static_pointer_cast<Transform>(std::const_pointer_cast<Object>(t.shared_from_this()));
    for (auto p = self; p; p = p->parent()) {
        auto go = p->gameObject();
        if (!go) continue;
        for (const auto& c : go->components()) {
            auto g = std::dynamic_pointer_cast<CanvasGroup>(c);
            if (!g || !g->isActiveAndEnabled()) continue;
            if (!fn(*g)) return;
            if (g->ignoreParentGroups) return;
        }
    }
}
}  // namespace

bool CanvasGroup::BlocksRaycastsAt(const Transform& t) {
    bool blocks = true;
    ForEachGroup(t, [&](const CanvasGroup& g) {
        if (!g.blocksRaycasts) blocks = false;
        return blocks;
    });
    return blocks;
}

float CanvasGroup::AlphaAt(const Transform& t) {
    float a = 1;
    ForEachGroup(t, [&](const CanvasGroup& g) {
        a *= g.alpha;
        return true;
    });
    return a;
}

}  // namespace engine
