#pragma once
// The engine's built-in resources, the sweep of unused bundle assets, and forced collection.
//
//   Resources::AddTemplate("Prefab/PreLoadingView", [](const std::shared_ptr<GameObject>& root) {
//       root->AddComponent<PreloadingView>();          // nothing wakes: the root is a template
//       CreateChild(root, "Slider", true)->AddComponent<Slider>();
//   });
//   auto view = Instantiate(Resources::Load<GameObject>("Prefab/PreLoadingView"));
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "../GameObject.h"
#include "../Object.h"
#include "../Routine.h"

namespace engine {

class Resources {
public:
    using TemplateBuilder = std::function<void(const std::shared_ptr<GameObject>& root)>;

    // A built-in template, made on its first Load: the builder fills an inactive root named
    // after the path's last part (a UI object with `rect`). Replaces an earlier entry.
    static void AddTemplate(const std::string& path, TemplateBuilder builder, bool rect = false);
    // Any built-in object under a path.
    static void Add(const std::string& path, std::shared_ptr<Object> object);
    static bool Remove(const std::string& path);

    // The built-in object at the path (exact), or null. A template is made again when the one
    // made before was destroyed; a builder that throws gives null and an error line.
    // Without a built-in object, a text resource packaged with the application: the installed
    // package's entry "resources/<path>.<any extension>" (outside its asset folder) as a
    // TextAsset named `path`, its bytes as stored; a fresh asset per call.
    static std::shared_ptr<Object> Load(const std::string& path);
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        return std::dynamic_pointer_cast<T>(Load(path));
    }

    // Destroys every asset of the loaded bundles that nothing holds but its bundle (a template
    // counts as held when anything holds one of its objects or components). The sweep runs in
    // the call; the operation is done in a later frame.
    static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
    // The count of assets the last sweep destroyed (tests, diagnostics).
    static std::size_t lastUnloadedCount();
};

// Forced collection: the engine holds nothing collectable itself; script runtimes register
// their full collection here.
class GC {
public:
    static int64_t AddCollectHook(std::function<void()> hook);
    static void RemoveCollectHook(int64_t token);
    // Runs every hook in the order added; a hook that throws is logged and the rest still run.
    static void Collect();
};

}  // namespace engine
