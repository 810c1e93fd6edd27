#include "AssetsUtils.h"

#include "app/Manager.h"

namespace Orv {

std::shared_ptr<AssetsUtils> AssetsUtils::s_instance;

std::shared_ptr<AssetsUtils> AssetsUtils::Instance() { return ManagerInstance(s_instance, "AssetsUtils"); }

void AssetsUtils::Awake() {
    s_instance = std::static_pointer_cast<AssetsUtils>(shared_from_this());
    m_loader = std::make_unique<AssetBundleLoader>(std::static_pointer_cast<engine::Behaviour>(shared_from_this()));
}

AssetBundleLoader* AssetsUtils::Loader() { return Instance()->m_loader.get(); }

std::shared_ptr<engine::GameObject> AssetsUtils::Load(const std::string& path) {
    return Loader()->Load<engine::GameObject>(path);
}

int32_t AssetsUtils::LoadAsync(const std::string& path, AssetBundleLoader::LoadAssetAysncFinished::Ptr callback,
                               bool withAsync) {
    return Loader()->LoadAsync<engine::GameObject>(path, std::move(callback), withAsync);
}

void AssetsUtils::Init(std::function<void()> callback) {
    if (callback) callback();
}

void AssetsUtils::UnloadAll() {}

void AssetsUtils::InitManifest() {}

}  // namespace Orv
