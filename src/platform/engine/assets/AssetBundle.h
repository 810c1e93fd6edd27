#pragma once
// Asset bundles: one file of typed assets by name (BundleFormat.h), opened from disk (the file
// stays open while the bundle is loaded), from an entry of the installed package
// ("<package>!/<entry>") or from bytes.
//
//   auto bundle = AssetBundle::LoadFromFile(path);          // null and one error line on failure
//   auto sprite = bundle->LoadAsset<Sprite>("sword");        // null when absent or of another kind
//   auto req = AssetBundle::LoadFromFileAsync(path);         // read and checked on a worker
//   co_yield Yield::Operation(req);                          // done on the main thread, a later frame
//
// Asset names match regardless of letter case (an exact match wins). A bundle keeps every asset
// it has made until it is unloaded or the asset is swept as unused (Resources::UnloadUnusedAssets),
// so two loads of one asset give the same object. Every bundle loaded is in one process-wide
// list until unloaded; a second bundle of the same name is refused. A bundle file that cannot
// be read, a damaged asset, an unknown component type or field, an image that does not decode:
// one error line from the reader, and null. An asset missing from the bundle is null without a
// line. Main thread only, except that the asynchronous forms read and decode on the worker pool.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "../GameObject.h"
#include "../Object.h"
#include "../Routine.h"
#include "AssetTypes.h"
#include "FieldCodec.h"

namespace engine {

class AssetBundle;
class BundleArchive;
struct AssetPayload;
class SceneAsset;
class Resources;

class AssetBundleCreateRequest : public AsyncOperation {
public:
    // Null until done, and when the load failed.
    const std::shared_ptr<AssetBundle>& assetBundle() const { return m_bundle; }

private:
    friend class AssetBundle;
    std::shared_ptr<AssetBundle> m_bundle;
};

class AssetBundleRequest : public AsyncOperation {
public:
    // The asset asked for (the first of a LoadAllAssetsAsync), or null.
    std::shared_ptr<Object> asset() const { return m_assets.empty() ? nullptr : m_assets.front(); }
    template <class T>
    std::shared_ptr<T> assetAs() const {
        return std::dynamic_pointer_cast<T>(asset());
    }
    const std::vector<std::shared_ptr<Object>>& allAssets() const { return m_assets; }

private:
    friend class AssetBundle;
    std::vector<std::shared_ptr<Object>> m_assets;
};

class AssetBundle : public Object {
public:
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path);
    static std::shared_ptr<AssetBundle> LoadFromMemory(std::vector<uint8_t> bytes);
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path);
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromMemoryAsync(std::vector<uint8_t> bytes);

    static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();
    // The loaded bundle of that name (exact), or null.
    static std::shared_ptr<AssetBundle> FindLoaded(const std::string& bundleName);
    static void UnloadAllAssetBundles(bool unloadAllObjects);

    std::string GetTypeName() const override { return "AssetBundle"; }
    bool isLoaded() const { return m_archive != nullptr; }

    bool Contains(const std::string& name) const;
    // Asset names in index order, each once.
    std::vector<std::string> GetAllAssetNames() const;
    std::vector<std::string> GetAllScenePaths() const;
    bool isStreamedSceneAssetBundle() const { return !GetAllScenePaths().empty(); }

    // The asset of that name among `kinds` (the first in index order when several fit).
    std::shared_ptr<Object> LoadAsset(const std::string& name, AssetTypeMask kinds = kAnyAssetType);
    template <class T>
    std::shared_ptr<T> LoadAsset(const std::string& name) {
        static_assert(AssetTypeOf<T>() != 0, "not an asset type");
        // An asset class's own kind (templates: GameObject) only ever makes objects of that class.
        if constexpr (HasAssetKind<T> || std::is_same_v<T, GameObject>)
            return std::static_pointer_cast<T>(LoadAsset(name, AssetTypeOf<T>()));
        else
            return std::dynamic_pointer_cast<T>(LoadAsset(name, AssetTypeOf<T>()));
    }
    std::vector<std::shared_ptr<Object>> LoadAllAssets(AssetTypeMask kinds = kAnyAssetType);

    // Read and decoded on the worker pool (with what the asset refers to in this bundle), made
    // on the main thread; done in a later frame, also when the asset was already loaded.
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(const std::string& name, AssetTypeMask kinds = kAnyAssetType);
    template <class T>
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(const std::string& name) {
        static_assert(AssetTypeOf<T>() != 0, "not an asset type");
        return LoadAssetAsync(name, AssetTypeOf<T>());
    }
    std::shared_ptr<AssetBundleRequest> LoadAllAssetsAsync(AssetTypeMask kinds = kAnyAssetType);

    // Leaves the process-wide list and closes the file; the bundle then reads as destroyed.
    // With unloadAllLoadedObjects every asset it made is destroyed too, otherwise they live on
    // while referenced (templates until a sweep of unused assets finds them unheld).
    void Unload(bool unloadAllLoadedObjects);

protected:
    void OnObjectDestroy() override;

private:
    friend class SceneAsset;
    friend class Resources;
    struct ReadAhead;

    explicit AssetBundle(std::shared_ptr<BundleArchive> archive);
    static std::shared_ptr<AssetBundle> Register(std::shared_ptr<BundleArchive> archive, const std::string& origin);
    static std::shared_ptr<AssetBundleCreateRequest> LoadAsync(std::string origin, std::vector<uint8_t> bytes,
                                                               bool fromFile);
    // Drops assets nothing holds but their bundle; the count dropped.
    static std::size_t SweepUnusedAssets();

    // The asset of that name among `kinds`: an exact match of letter case first.
    std::optional<std::size_t> Find(const std::string& name, AssetTypeMask kinds) const;
    std::optional<std::size_t> Search(const std::string& name, AssetTypeMask kinds) const;
    std::shared_ptr<Object> LoadAt(std::size_t index, std::string& error);
    std::shared_ptr<Object> LoadLogged(std::size_t index);
    bool TakeReadAhead(std::size_t index, AssetPayload& out);
    std::shared_ptr<AssetBundleRequest> StartAsync(std::vector<std::size_t> targets);
    void FinishAsync(const std::vector<std::size_t>& targets, ReadAhead& ahead, AssetBundleRequest& request);
    FieldContext::AssetLookup ReferenceLookup();
    std::shared_ptr<Object> Resolve(const nlohmann::json& ref, AssetTypeMask kinds, std::string& error);

    std::shared_ptr<BundleArchive> m_archive;  // null once unloaded
    std::vector<std::shared_ptr<Object>> m_loaded;  // by index; null until made
    // Answers of Find by the name asked, so repeated loads skip the search regardless of case.
    mutable std::unordered_map<std::string, std::vector<std::pair<AssetTypeMask, std::optional<std::size_t>>>> m_found;
    std::unordered_set<std::size_t> m_making;  // assets being made now, to refuse reference cycles
    ReadAhead* m_readAhead = nullptr;          // payloads a worker decoded for the make under way
};

}  // namespace engine
