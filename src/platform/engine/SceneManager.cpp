/*
 * Keeps the scene list, the active scene, the loaded handlers and a queue of pending loads in one
 * shared state. Load calls only queue a request; ProcessPendingLoads, called at the end of the
 * player's frame, does the building. For each load it builds the scene, completes the operation,
 * then raises the loaded notice. The first scene skips the queue, and its notice is raised by a
 * separate call so that the player can run hooks in between.
 */
#include "SceneManager.h"

#include <algorithm>
#include <vector>

#include "Debug.h"
#include "HandlerList.h"
#include "World.h"

namespace engine {

namespace {
struct PendingLoad {
    int index;
    std::shared_ptr<AsyncOperation> op;
    bool prepared = false;  // a frame has passed since the request
};
struct ListedScene {
    std::string name;
    SceneManager::Builder builder;
    SceneManager::Availability available;
};
struct SceneState {
    std::vector<ListedScene> scenes;
    Scene active;
    HandlerList<void(const Scene&, LoadSceneMode)> handlers;
    std::vector<PendingLoad> pending;
};
SceneState& S() {
    static SceneState s;
    return s;
}

int IndexOf(const std::string& name) {
    auto& v = S().scenes;
    // With duplicate names the first one listed wins.
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].name == name) return static_cast<int>(i);
    return -1;
}

void Build(int index, LoadSceneMode mode) {
    // A copy: building may list further scenes (a woken component loading a scene bundle),
    // which moves the list's entries.
    const ListedScene entry = S().scenes[static_cast<size_t>(index)];
    if (mode == LoadSceneMode::Single) World::Get().DestroyAll(true);
    // Set before the builder runs, so code woken by the build already sees the new scene as
    // active.
    S().active = Scene{entry.name, index};
    World::Get().BeginSceneBuild();
    World::Guarded([&] {
        if (entry.builder) entry.builder();
    });
    World::Get().EndSceneBuild();
    World::Get().FlushDestroys();
}

void RaiseLoaded(const Scene& scene, LoadSceneMode mode) { S().handlers.Raise(scene, mode); }

std::shared_ptr<AsyncOperation> Request(int index) {
    if (index < 0 || index >= SceneManager::sceneCountInBuildSettings()) {
        Debug::LogError("Scene with build index " + std::to_string(index) + " couldn't be loaded");
        return nullptr;
    }
    const auto& available = S().scenes[static_cast<size_t>(index)].available;
    // Availability is asked when the load is requested, not again when the scene is built.
    if (available && !available()) return nullptr;
    auto op = std::make_shared<AsyncOperation>();
    S().pending.push_back({index, op});
    return op;
}
}  // namespace

int SceneManager::AddScene(const std::string& name, Builder builder, Availability available) {
    S().scenes.push_back({name, std::move(builder), std::move(available)});
    // Entries are only ever appended, so an index stays valid once given out.
    return static_cast<int>(S().scenes.size()) - 1;
}
int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(S().scenes.size()); }
Scene SceneManager::GetActiveScene() { return S().active; }
Scene SceneManager::GetSceneByBuildIndex(int index) {
    if (index < 0 || index >= sceneCountInBuildSettings()) return {};
    return Scene{S().scenes[static_cast<size_t>(index)].name, index};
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
    // Request has just pushed this entry at the back. Marking it prepared skips the waiting pass,
    // so the scene is built at the next ProcessPendingLoads.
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

int64_t SceneManager::AddSceneLoadedHandler(LoadedHandler handler) { return S().handlers.Add(std::move(handler)); }
void SceneManager::RemoveSceneLoadedHandler(int64_t token) { S().handlers.Remove(token); }

void SceneManager::BuildFirstScene() {
    if (S().scenes.empty()) return;
    Build(0, LoadSceneMode::Single);
}

void SceneManager::RaiseFirstSceneLoaded() {
    // With an empty scene list the active scene keeps index -1 and no notice is raised.
    if (S().active.IsValid()) RaiseLoaded(S().active, LoadSceneMode::Single);
}

void SceneManager::ProcessPendingLoads() {
    // The queue is taken out first, because builders and handlers may request loads themselves;
    // those wait for the next call.
    auto pending = std::move(S().pending);
    S().pending.clear();
    for (auto& p : pending) {
        if (!p.prepared) {
            p.prepared = true;
            // An async load requested during frame 1 reaches 0.9 at the end of that frame and is
            // built at the end of frame 2, if activation is allowed.
            p.op->SetProgress(0.9f);
            S().pending.push_back(p);
            continue;
        }
        if (!p.op->allowSceneActivation) {
            // Queued again on each pass until the flag is set.
            S().pending.push_back(p);
            continue;
        }
        Build(p.index, LoadSceneMode::Single);
        p.op->Complete();
        RaiseLoaded(S().active, LoadSceneMode::Single);
    }
}

}  // namespace engine
