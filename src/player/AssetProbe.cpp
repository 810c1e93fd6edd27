/*
 * Loads one template asynchronously from a coroutine on a fresh game object, so callers of
 * StartAssetProbe learn the outcome from the log.
 */
#include "AssetProbe.h"

#include <exception>

#include "assets/AssetsUtils.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"

namespace orvplayer {

namespace {

class AssetProbe : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "AssetProbe"; }

    // The path is taken by value because the coroutine frame outlives the call: a reference could
    // dangle after the yield.
    engine::Coroutine Await(std::string path) {
        Orv::AssetsUtils::TaskOf<engine::GameObject> task = Orv::AssetsUtils::LoadAsync(path, true);
        if (!task.IsCompleted()) {
            engine::Yield wait = task.Wait();
            co_yield wait;
        }
        try {
            // A null result means nothing was found and is logged as such, not as a failure.
            auto tmpl = task.Result();
            engine::Debug::Log(tmpl ? "player: loaded " + tmpl->GetName() : "player: nothing at " + path);
        } catch (const std::exception& e) {
            engine::Debug::LogError("player: loading " + path + " failed: " + e.what());
        }
    }
};

}  // namespace

void StartAssetProbe(const std::string& path) {
    auto probe = engine::GameObject::Create("AssetProbe")->AddComponent<AssetProbe>();
    probe->StartCoroutine(probe->Await(path));
}

}  // namespace orvplayer
