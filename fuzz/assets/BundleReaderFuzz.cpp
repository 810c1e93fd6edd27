// Any bytes as an asset bundle: opening fails cleanly, or every asset loads or fails cleanly,
// templates are copied, scenes built, and everything is unloaded without a crash or a leak.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzComponents.h"
#include "engine/Debug.h"
#include "engine/World.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneAsset.h"

using namespace engine;

namespace {

void Exercise(AssetBundle& bundle) {
    for (const auto& asset : bundle.LoadAllAssets()) {
        if (auto t = std::dynamic_pointer_cast<GameObject>(asset)) {
            auto copy = Instantiate(t);
            Object::DestroyImmediate(copy);
            ReleaseReferences(copy);
        } else if (auto scene = std::dynamic_pointer_cast<SceneAsset>(asset)) {
            scene->Build();
        }
    }
    for (const auto& name : bundle.GetAllAssetNames()) bundle.Contains(name);
    Resources::UnloadUnusedAssets();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        Debug::SetLogEnabled(false);
        fuzzassets::RegisterFuzzTypes();
        return true;
    }();
    (void)ready;
    if (auto bundle = AssetBundle::LoadFromMemory(std::vector<uint8_t>(data, data + size))) {
        Exercise(*bundle);
        bundle->Unload(true);
    }
    // Scene builds leave their objects in the scene; each input starts from an empty one.
    for (auto& b : AssetBundle::GetAllLoadedAssetBundles()) b->Unload(true);
    const auto left = World::Get().objects();
    World::Get().DestroyAll(false);
    for (const auto& go : left) ReleaseReferences(go);
    World::Get().FlushDestroys();  // no frames run here; this also compacts the world's lists
    return 0;
}
