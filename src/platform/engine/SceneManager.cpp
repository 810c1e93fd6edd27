#include "SceneManager.h"

#include <algorithm>
#include <vector>

#include "Debug.h"
#include "World.h"

namespace engine {

namespace {
struct PendingLoad {
    int index;
    std::shared_ptr<AsyncOperation> op;
    bool prepared = false;  // a frame has passed since the request
};
struct SceneState {
    std::vector<std::pair<std::string, SceneManager::Builder>> scenes;
    Scene active;
    std::vector<std::pair<int64_t, SceneManager::LoadedHandler>> handlers;
    int64_t nextToken = 1;
    std::vector<PendingLoad> pending;
};
SceneState& S() {
    static SceneState s;
    return s;
}

int IndexOf(const std::string& name) {
    auto& v = S().scenes;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].first == name) return static_cast<int>(i);
    return -1;
}

void Build(int index, LoadSceneMode mode) {
    auto& entry = S().scenes[static_cast<size_t>(index)];
    if (mode == LoadSceneMode::Single) World::Get().DestroyAll(true);
    S().active = Scene{entry.first, index};
    World::Get().BeginSceneBuild();
    World::Guarded([&] {
        if (entry.second) entry.second();
    });
    World::Get().EndSceneBuild();
    World::Get().FlushDestroys();
}

void RaiseLoaded(const Scene& scene, LoadSceneMode mode) {
    auto handlers = S().handlers;
    for (auto& h : handlers) World::Guarded([&] { h.second(scene, mode); });
}

std::shared_ptr<AsyncOperation> Request(int index) {
    if (index < 0 || index >= SceneManager::sceneCountInBuildSettings()) {
        Debug::LogError("Scene with build index " + std::to_string(index) + " couldn't be loaded");
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    S().pending.push_back({index, op});
    return op;
}
}  // namespace

int SceneManager::AddScene(const std::string& name, Builder builder) {
    S().scenes.emplace_back(name, std::move(builder));
    return static_cast<int>(S().scenes.size()) - 1;
}
int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(S().scenes.size()); }
Scene SceneManager::GetActiveScene() { return S().active; }
Scene SceneManager::GetSceneByBuildIndex(int index) {
    if (index < 0 || index >= sceneCountInBuildSettings()) return {};
    return Scene{S().scenes[static_cast<size_t>(index)].first, index};
}

void SceneManager::LoadScene(const std::string& name) {
    int i = IndexOf(name);
    if (i < 0) {
        Debug::LogError("Scene '" + name + "' couldn't be loaded because it has not been added to the build list");
        return;
    }
    LoadScene(i);
}
void SceneManager::LoadScene(int buildIndex) {
    if (auto op = Request(buildIndex)) S().pending.back().prepared = true;
}
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    int i = IndexOf(name);
    if (i < 0) {
        Debug::LogError("Scene '" + name + "' couldn't be loaded because it has not been added to the build list");
        return nullptr;
    }
    return Request(i);
}
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) { return Request(buildIndex); }

int64_t SceneManager::AddSceneLoadedHandler(LoadedHandler handler) {
    int64_t t = S().nextToken++;
    S().handlers.emplace_back(t, std::move(handler));
    return t;
}
void SceneManager::RemoveSceneLoadedHandler(int64_t token) {
    auto& v = S().handlers;
    v.erase(std::remove_if(v.begin(), v.end(), [&](auto& h) { return h.first == token; }), v.end());
}

void SceneManager::BuildFirstScene() {
    if (S().scenes.empty()) return;
    Build(0, LoadSceneMode::Single);
}

void SceneManager::RaiseFirstSceneLoaded() {
    if (S().active.IsValid()) RaiseLoaded(S().active, LoadSceneMode::Single);
}

void SceneManager::ProcessPendingLoads() {
    auto pending = std::move(S().pending);
    S().pending.clear();
    for (auto& p : pending) {
        if (!p.prepared) {
            p.prepared = true;
            p.op->SetProgress(0.9f);
            S().pending.push_back(p);
            continue;
        }
        if (!p.op->allowSceneActivation) {
            S().pending.push_back(p);
            continue;
        }
        Build(p.index, LoadSceneMode::Single);
        p.op->Complete();
        RaiseLoaded(S().active, LoadSceneMode::Single);
    }
}

}  // namespace engine
