/*
 * Turns parsed scene files into live objects and connects the scene names of bundles to
 * SceneManager. RegisterScenes stores a weak link from name to bundle and gives SceneManager
 * callbacks that look the bundle up again at each request. A load thus runs through BuildNamed and
 * HolderOf to SceneAsset::Build, which makes the trees asleep and then activates the roots.
 * UnregisterScenes removes only the links, because the names stay in SceneManager's list.
 */
#include "SceneAsset.h"

#include <map>
#include <set>

#include "../Debug.h"
#include "../SceneManager.h"
#include "AssetBundle.h"

namespace engine {

// The asset keeps only a weak link to its bundle; a strong one would form a cycle with the bundle
// that holds the scene.
std::shared_ptr<SceneAsset> SceneAsset::Read(const nlohmann::json& doc, std::weak_ptr<AssetBundle> bundle,
                                             std::string& error) {
    std::vector<TemplateNode> roots;
    if (!ParseSceneFile(doc, roots, error)) return nullptr;
    return std::make_shared<SceneAsset>(std::move(roots), std::move(bundle));
}

bool SceneAsset::Build() const {
    // The locked pointer keeps the bundle alive for the whole build. Being alive is not enough,
    // since an unloaded bundle may still be held by someone, hence the separate isLoaded check.
    auto bundle = m_bundle.lock();
    if (!bundle || !bundle->isLoaded()) {
        Debug::LogError("Scene '" + GetName() + "' cannot be built: its asset bundle has been unloaded");
        return false;
    }
    std::vector<std::shared_ptr<GameObject>> made;
    std::string error;
    if (!BuildTemplateTrees(m_roots, bundle->ReferenceLookup(), made, error)) {
        Debug::LogError("Scene '" + GetName() + "' of the asset bundle '" + bundle->GetName() + "': " + error);
        return false;
    }
    // The trees come back with inactive roots in the order of m_roots, so index i matches on both
    // sides. Activating them last means that every object exists and has its fields before the
    // first one wakes.
    for (std::size_t i = 0; i < made.size(); ++i) made[i]->SetActive(m_roots[i].active);
    return true;
}

namespace assetdetail {

namespace {

// `byName` follows the bundles as they come and go, while `known` only grows, which keeps a name
// from being added to SceneManager twice.
struct SceneIndex {
    std::map<std::string, std::weak_ptr<AssetBundle>> byName;
    std::set<std::string> known;  // names added to SceneManager's list, which never shrinks
};

SceneIndex& S() {
    static SceneIndex s;
    return s;
}

bool ListedElsewhere(const std::string& name) {
    for (int i = 0; i < SceneManager::sceneCountInBuildSettings(); ++i)
        if (SceneManager::GetSceneByBuildIndex(i).name == name) return true;
    return false;
}

// The loaded bundle that holds the scene; null, with an error line, when there is none.
std::shared_ptr<AssetBundle> HolderOf(const std::string& name) {
    auto it = S().byName.find(name);
    auto bundle = it == S().byName.end() ? nullptr : it->second.lock();
    if (!bundle || !bundle->isLoaded()) {
        Debug::LogError("Scene '" + name + "' cannot be built: no loaded asset bundle holds it");
        return nullptr;
    }
    return bundle;
}

void BuildNamed(const std::string& name) {
    if (auto bundle = HolderOf(name))
        if (auto scene = bundle->LoadAsset<SceneAsset>(name)) scene->Build();
}

}  // namespace

void RegisterScenes(const std::shared_ptr<AssetBundle>& bundle) {
    for (const auto& name : bundle->GetAllScenePaths()) {
        SceneIndex& s = S();
        if (auto old = s.byName.find(name); old != s.byName.end() && IsAlive(old->second.lock()))
            Debug::LogWarning("Scene '" + name + "' of the asset bundle '" + bundle->GetName() +
                              "' replaces the one of '" + old->second.lock()->GetName() + "'");
        // The newest bundle wins. If bundle A and then B bring "Level1", the callbacks registered
        // for A find B through this link and need no second AddScene.
        s.byName[name] = bundle;
        // This must come before ListedElsewhere, which would otherwise find the name added here
        // earlier and report it as a foreign scene.
        if (s.known.count(name)) continue;
        if (ListedElsewhere(name)) {
            Debug::LogWarning("Scene '" + name + "' of the asset bundle '" + bundle->GetName() +
                              "' is hidden by a scene of the same name already in the scene list");
            continue;
        }
        s.known.insert(name);
        // Refused at the request while no loaded bundle holds it, so the current scene stays.
        SceneManager::AddScene(name, [name] { BuildNamed(name); }, [name] { return HolderOf(name) != nullptr; });
    }
}

// Links that already point to a newer bundle of the same scene name are kept. Expired links go
// too, which also covers a bundle in its destructor, where lock() already gives null.
void UnregisterScenes(const AssetBundle& bundle) {
    auto& byName = S().byName;
    for (auto it = byName.begin(); it != byName.end();) {
        auto b = it->second.lock();
        it = (!b || b.get() == &bundle) ? byName.erase(it) : std::next(it);
    }
}

}  // namespace assetdetail

}  // namespace engine
