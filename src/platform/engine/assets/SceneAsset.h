#pragma once
// A scene held by a bundle. Loading the bundle makes each of its scenes known to SceneManager
// by the scene's asset name, so SceneManager::LoadScene(name) builds it: its object trees are
// made at the scene root as a template's are copied, and wake. A scene whose bundle has been
// unloaded logs one error line and builds nothing. Main thread only.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../Object.h"
#include "AssetTypes.h"
#include "TemplateReader.h"

namespace engine {

class AssetBundle;

class SceneAsset : public Object {
public:
    static constexpr AssetKind kAssetKind = AssetKind::Scene;

    // A scene file (TemplateReader.h) checked for its structure; null with `error`.
    static std::shared_ptr<SceneAsset> Read(const nlohmann::json& doc, std::weak_ptr<AssetBundle> bundle,
                                            std::string& error);
    std::string GetTypeName() const override { return "SceneAsset"; }

    int rootCount() const { return static_cast<int>(m_roots.size()); }
    // Makes the scene's objects and wakes them. False, with an error line, when an object cannot
    // be made (nothing of the scene is left then).
    bool Build() const;

    SceneAsset(std::vector<TemplateNode> roots, std::weak_ptr<AssetBundle> bundle)
        : m_roots(std::move(roots)), m_bundle(std::move(bundle)) {}

private:
    std::vector<TemplateNode> m_roots;
    std::weak_ptr<AssetBundle> m_bundle;
};

namespace assetdetail {
// The scenes of a bundle just loaded, and of one being unloaded.
void RegisterScenes(const std::shared_ptr<AssetBundle>& bundle);
void UnregisterScenes(const AssetBundle& bundle);
}  // namespace assetdetail

}  // namespace engine
