/*
 * Keeps a list of objects in height order and writes that order to their canvases, and registers
 * the presentation component types. Adding an object prepares its canvas, and each fixed step then
 * prunes, sorts and renumbers the list in place. Registration is separate from this and runs its
 * work once per process.
 */
#include "SpineObjSortCtrl.h"

#include "presentation/RewardEmitter.h"

#include <algorithm>
#include <stdexcept>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/ui/Canvas.h"
#include "presentation/EffectHelpers.h"
#include "presentation/FullScreenEffects.h"
#include "presentation/Guide.h"
#include "presentation/UniGifImage.h"

void SpineObjSortCtrl::AddSpineObj(const std::shared_ptr<engine::GameObject>& obj) {
    if (!engine::IsAlive(obj)) throw std::runtime_error("the object is null or destroyed");
    auto canvas = obj->GetComponent<engine::Canvas>();
    if (!canvas) canvas = obj->AddComponent<engine::Canvas>();
    // Without this flag the sorting order written by SortObj would not take effect on a nested
    // canvas.
    canvas->overrideSorting = true;
    spineObjList.push_back(obj);
}

void SpineObjSortCtrl::RemoveSpineObj(const std::shared_ptr<engine::GameObject>& obj) {
    // Sorting reorders the list itself, so for an object listed twice the first occurrence is by
    // current position, not by time of adding.
    auto it = std::find(spineObjList.begin(), spineObjList.end(), obj);
    if (it != spineObjList.end()) spineObjList.erase(it);
}

void SpineObjSortCtrl::SortObj() {
    // Must run before the sort, whose comparison dereferences each object's transform.
    std::erase_if(spineObjList, [](const auto& o) { return !engine::IsAlive(o); });
    // One comparison, made once and reused.
    static const auto higherFirst = [](const std::shared_ptr<engine::GameObject>& a,
                                       const std::shared_ptr<engine::GameObject>& b) {
        return a->transform()->position().y > b->transform()->position().y;
    };
    // The sort is not stable, so objects at equal height have no guaranteed order between them.
    std::sort(spineObjList.begin(), spineObjList.end(), higherFirst);
    // With a minimum of 11000, heights 3, 1 and 2 get 11000, 11002 and 11001. An object without a
    // canvas still uses up its index, which leaves a gap in the numbers.
    for (std::size_t i = 0; i < spineObjList.size(); ++i)
        if (auto canvas = spineObjList[i]->GetComponent<engine::Canvas>())
            canvas->sortingOrder = minSortingOrder + static_cast<int>(i);
}

void SpineObjSortCtrl::FixedUpdate() {
    if (!spineObjList.empty()) SortObj();
}

namespace Orv {

void RegisterPresentationTypes() {
    // If a registration throws, the static stays uninitialised and the next call starts again from
    // the top.
    static const bool registered = [] {
        using engine::ComponentRegistry;
        ComponentRegistry::Register<SpineObjSortCtrl>("SpineObjSortCtrl")
            .Field("minSortingOrder", &SpineObjSortCtrl::minSortingOrder)
            .Field("spineObjList", &SpineObjSortCtrl::spineObjList);
        UniGifImage::RegisterType();
        RegisterEffectHelperTypes();
        RegisterGuideType();
        RegisterFullScreenEffectTypes();
        ComponentRegistry::Register<SpineCenter>("SpineCenter").Field("x", &SpineCenter::x).Field("y", &SpineCenter::y);
        RegisterRewardEmitter();
        return true;
    }();
    (void)registered;
}

}  // namespace Orv
