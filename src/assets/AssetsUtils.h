#pragma once
// The asset facade: typed loads of assets by logical path. Loading arrives with the bundle
// loader; until then the facade keeps its lifecycle.
#include <functional>
#include <memory>
#include <string>

#include "assets/AssetBundleLoader.h"
#include "engine/Component.h"
#include "engine/GameObject.h"

namespace Orv {

class AssetsUtils : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "AssetsUtils"; }

    static std::shared_ptr<AssetsUtils> Instance();
    // Loads the bundle manifest; the callback (when given) runs when it is loaded.
    void Init(std::function<void()> callback);
    // Clears the atlas container cache and unloads every loaded bundle.
    static void UnloadAll();
    // Reloads the bundle manifest.
    static void InitManifest();

    static AssetBundleLoader* Loader();
    // A template by logical path; null when missing.
    static std::shared_ptr<engine::GameObject> Load(const std::string& path);
    // The callback load of a template; returns its async id.
    static int32_t LoadAsync(const std::string& path, AssetBundleLoader::LoadAssetAysncFinished::Ptr callback,
                             bool withAsync);

protected:
    void Awake() override;

private:
    static std::shared_ptr<AssetsUtils> s_instance;
    std::unique_ptr<AssetBundleLoader> m_loader;
};

}  // namespace Orv
