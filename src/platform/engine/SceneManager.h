#pragma once
// Scenes by build index and name. A scene is built by a function that creates its objects;
// loading one destroys every root object not marked to survive and builds the new scene at the
// end of the frame, then raises the scene-loaded notice.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Routine.h"

namespace engine {

struct Scene {
    std::string name;
    int buildIndex = -1;
    bool IsValid() const { return buildIndex >= 0; }
};

enum class LoadSceneMode { Single = 0, Additive = 1 };

class SceneManager {
public:
    using Builder = std::function<void()>;
    // Whether a listed scene can be loaded now; when it cannot, it logs why itself.
    using Availability = std::function<bool()>;
    using LoadedHandler = std::function<void(const Scene&, LoadSceneMode)>;

    // Adds a scene to the build list; returns its build index. A scene with an availability
    // check (a scene held by an asset bundle) is loaded only while the check passes: otherwise
    // LoadScene does nothing and LoadSceneAsync gives null.
    static int AddScene(const std::string& name, Builder builder, Availability available = nullptr);
    static int sceneCountInBuildSettings();
    static Scene GetActiveScene();
    static Scene GetSceneByBuildIndex(int index);

    static void LoadScene(const std::string& name);
    static void LoadScene(int buildIndex);
    // The operation completes in a later frame; with allowSceneActivation false it holds at 0.9.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);

    static int64_t AddSceneLoadedHandler(LoadedHandler handler);
    static void RemoveSceneLoadedHandler(int64_t token);

private:
    friend class Player;
    static void BuildFirstScene();
    static void RaiseFirstSceneLoaded();
    static void ProcessPendingLoads();
};

}  // namespace engine
