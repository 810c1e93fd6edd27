#pragma once
// The bundle loader: the framework's only gateway to asset bundles. A logical asset path
// (UI/Panels/Shop) names the bundle rawassets/ui/panels/shop, whose file is
// assetbundle/rawassets/ui/panels/shop under the first search root that holds it. A bundle's
// complete dependency list (from the manifest bundle "assetbundle") is loaded first, one bundle
// at a time in the manifest's order. Every bundle name tried stays cached (loaded, loading or
// failed) until UnloadAll; failed entries until RemoveInvalidBundle too. Assets are read in a
// blocking form, in a callback form with a cancellable async id, and as awaitable tasks; the
// callback and awaitable forms run as routines on the host behaviour given at construction
// (the asset facade's component). A failure inside an awaitable load faults its task.
//
// Failures reach callers only as null; the loader logs nothing, except one error when
// InitManifest cannot read the manifest (loads then treat every dependency list as empty).
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "tasks/Task.h"

namespace Orv {

// One cache entry of the loader: the bundle of one bundle name, or none while loading and after
// a failed load.
class LoadedAssetBundle {
public:
    using Callback = std::function<void(const std::shared_ptr<LoadedAssetBundle>&)>;
    using AssetCallback = std::function<void(const std::shared_ptr<engine::Object>&)>;

    // True while an asynchronous file load of this entry is in flight.
    bool loading = false;

    const std::shared_ptr<engine::AssetBundle>& assetBundle() const { return m_assetBundle; }
    // Stores the handle, clears `loading`, then calls every loading callback with `self` in the
    // order added and empties the list.
    static void SetAssetBundle(const std::shared_ptr<LoadedAssetBundle>& self,
                               std::shared_ptr<engine::AssetBundle> bundle);

    void AddLoadingCallback(Callback callback) { m_loadingCallback.push_back(std::move(callback)); }
    void AddReleaseCallback(Callback callback) { m_releaseCallback.push_back(std::move(callback)); }
    // Calls every release callback with `self`, in order; the list stays.
    static void OnRelease(const std::shared_ptr<LoadedAssetBundle>& self);

    // Unloads the bundle with that flag when the entry has one.
    void Unload(bool unloadAllLoadedObjects);

    // The bundle's asset of type T with that name; null without bundle or without such asset.
    template <class T>
    std::shared_ptr<T> GetAssetObject(const std::string& name) const {
        if (!m_assetBundle) return nullptr;
        return m_assetBundle->LoadAsset<T>(name);
    }

    // A routine: starts the asynchronous read of the asset, waits for it and calls callback with
    // the asset (null when none); without a bundle it calls callback with null at once.
    template <class T>
    engine::Coroutine GetAssetObjectAsync(std::string name, AssetCallback callback) const {
        auto bundle = m_assetBundle;
        if (!bundle) {
            if (callback) callback(nullptr);
            co_return;
        }
        auto request = bundle->LoadAssetAsync<T>(name);
        co_yield engine::Yield::Operation(request);
        std::shared_ptr<engine::Object> asset = request->template assetAs<T>();
        if (callback) callback(asset);
    }

    // Awaitable: the same asynchronous read, yielding the asset as T (null when absent or of
    // another type); without a bundle it yields null at once.
    template <class T>
    tasks::Task<std::shared_ptr<T>> GetAssetObjectAsync(const std::string& name) const {
        tasks::Promise<std::shared_ptr<T>> promise;
        if (!m_assetBundle) {
            promise.SetResult(nullptr);
            return promise.GetTask();
        }
        auto request = m_assetBundle->LoadAssetAsync<T>(name);
        request->OnCompleted([promise](engine::AsyncOperation& done) mutable {
            promise.SetResult(static_cast<engine::AssetBundleRequest&>(done).template assetAs<T>());
        });
        return promise.GetTask();
    }

private:
    std::shared_ptr<engine::AssetBundle> m_assetBundle;
    std::vector<Callback> m_loadingCallback;
    std::vector<Callback> m_releaseCallback;
};

class AssetBundleLoader {
public:
    ORV_CALLBACK_TYPE(LoadAssetBundleAsyncFinished, "Orv.AssetBundleLoader.LoadAssetBundleAsyncFinished",
                      void(std::shared_ptr<LoadedAssetBundle> entry));
    ORV_CALLBACK_TYPE(LoadAssetAysncFinished, "Orv.AssetBundleLoader.LoadAssetAysncFinished",
                      void(std::shared_ptr<engine::Object> asset));
    ORV_CALLBACK_TYPE(LoadDependenciesAsyncFinished, "Orv.AssetBundleLoader.LoadDependenciesAsyncFinished", void());

    static constexpr const char* AssetBundleDirectory = "assetbundle";
    static constexpr const char* RawAssetsDirectory = "RawAssets";
    // Ends the logical path of a folder's atlas template.
    static constexpr const char* AtlasMark = "!Altas";

    // `host` runs the loader's routines (the asset facade's component).
    explicit AssetBundleLoader(std::weak_ptr<engine::Behaviour> host);

    // Names and paths.
    // "rawassets/" + the lower-cased path.
    static std::string AssetBundleFullName(const std::string& subPath);
    // "assetbundle/" + the lower-cased argument.
    static std::string AssetBundlePath(const std::string& subPath);
    // The full path of the bundle file under the first search root that holds it, or "".
    static std::string AssetBundleFullPath(const std::string& subPath);
    static std::string ManifestFullPath();
    // The file-name part of the slash-converted path, every "!Altas" removed.
    static std::string AssetName(const std::string& path);
    // The lower-cased current language code + "/" + path.
    static std::string I18nPath(const std::string& path);

    // Loads the manifest bundle and its manifest unless a manifest is held; logs one error
    // when they cannot be read.
    void InitManifest();
    bool HasManifest() const { return m_manifest != nullptr; }

    // Blocking forms: dependencies first, then the bundle. An asset found once, with its bundle
    // and every dependency loaded, is remembered by the path as given (weakly, so the unused-asset
    // sweep still finds it) and handed out again without the lookups, until RemoveInvalidBundle or
    // UnloadAll changes the cache.
    template <class T>
    std::shared_ptr<T> Load(const std::string& path) {
        constexpr engine::AssetTypeMask kinds = engine::AssetTypeOf<T>();
        if (auto known = FindKnownAsset(path, kinds)) return AssetAs<T>(std::move(known));
        auto entry = LoadLoadedAssetBundle(path);
        auto asset = entry->GetAssetObject<T>(AssetName(path));
        if (asset) RememberAsset(path, kinds, asset);
        return asset;
    }
    // The remembered asset of a path for loads of these kinds; null when none is remembered or it
    // has been destroyed since.
    std::shared_ptr<engine::Object> FindKnownAsset(const std::string& path, engine::AssetTypeMask kinds) const;
    // The callback form's answer when the asset is remembered (a load with withAsync false would
    // answer before it returns): the next async id, with the asset in `asset`; 0 otherwise.
    int32_t TakeKnownAnswer(const std::string& path, engine::AssetTypeMask kinds, std::shared_ptr<engine::Object>& asset);
    // Never null.
    std::shared_ptr<LoadedAssetBundle> LoadLoadedAssetBundle(const std::string& path);
    // The cached entry of the path's bundle; null when there is none.
    std::shared_ptr<LoadedAssetBundle> GetLoadedAssetBundle(const std::string& path) const;

    // Callback forms: an async id (from 1); the callback gets the asset or null exactly once
    // unless cancelled. On fully cached bundles with withAsync false it is called before the
    // id is returned.
    template <class T>
    int32_t LoadAsync(const std::string& path, LoadAssetAysncFinished::Ptr callback, bool withAsync) {
        if (!withAsync) {
            std::shared_ptr<engine::Object> known;
            if (const int32_t id = TakeKnownAnswer(path, engine::AssetTypeOf<T>(), known)) {
                if (callback) callback->Invoke(std::move(known));
                return id;
            }
        }
        return LoadAsyncWith(path, std::move(callback), withAsync, ReaderOf<T>());
    }
    // The callback gets the bundle handle (null when the load failed).
    int32_t LoadSceneAsync(const std::string& path, LoadAssetAysncFinished::Ptr callback);
    // A routine, not yet run, that loads the dependencies and the bundle and calls callback
    // with the entry; the caller runs it on the host.
    engine::Coroutine LoadLoadedAssetBundleAsync(std::string path, LoadAssetBundleAsyncFinished::Ptr callback);

    // Language variants: the variant first, the plain path when it gives null.
    template <class T>
    std::shared_ptr<T> LoadI18n(const std::string& path) {
        if (!CurLangLower().empty())
            if (auto asset = Load<T>(I18nPath(path))) return asset;
        return Load<T>(path);
    }
    template <class T>
    int32_t LoadAsyncI18n(const std::string& path, LoadAssetAysncFinished::Ptr callback, bool withAsync) {
        if (CurLangLower().empty()) return LoadAsync<T>(path, std::move(callback), withAsync);
        auto adapter = LoadAssetAysncFinished::FromFunction(
            [this, path, callback, withAsync](std::shared_ptr<engine::Object> asset) {
                if (asset) {
                    if (callback) callback->Invoke(std::move(asset));
                } else {
                    LoadAsync<T>(path, callback, withAsync);
                }
            });
        return LoadAsync<T>(I18nPath(path), std::move(adapter), withAsync);
    }
    int32_t LoadSceneAsyncI18n(const std::string& path, LoadAssetAysncFinished::Ptr callback);

    // Awaitable forms: tasks that yield what the callback forms would hand over; no async id is
    // used. Dependencies load first, one at a time, then the bundle, then the asset is read
    // (asynchronously with withAsync). The task completes inside the call when everything was
    // cached and withAsync is false.
    template <class T>
    tasks::Task<std::shared_ptr<T>> LoadAsync(const std::string& path, bool withAsync) {
        return Narrow<T>(LoadAssetTask(path, withAsync, ReaderOf<T>()));
    }
    // Yields the bundle handle (null when the load failed).
    tasks::Task<std::shared_ptr<engine::Object>> LoadSceneAsync(const std::string& path);
    // Yields the entry, dependencies loaded first as in the routine form.
    tasks::Task<std::shared_ptr<LoadedAssetBundle>> LoadLoadedAssetBundleAsync(const std::string& path);
    template <class T>
    tasks::Task<std::shared_ptr<T>> LoadAsyncI18n(const std::string& path, bool withAsync) {
        if (CurLangLower().empty()) return LoadAsync<T>(path, withAsync);
        return Narrow<T>(VariantThenPlain(LoadAssetTask(I18nPath(path), withAsync, ReaderOf<T>()),
                                          [this, path, withAsync] { return LoadAssetTask(path, withAsync, ReaderOf<T>()); }));
    }
    tasks::Task<std::shared_ptr<engine::Object>> LoadSceneAsyncI18n(const std::string& path);

    // Drops the callback of a registered id; the load goes on and is cached as usual.
    void CancelAsync(int32_t asyncId);
    // Forgets failed entries (entries still loading are left to finish).
    void RemoveInvalidBundle();
    // Unloads every cached bundle with its assets and the manifest, forgets every entry, id and
    // dependency list, then sweeps unused assets and collects. A load still in flight finishes
    // into an entry without bundle: what it opened is unloaded at once.
    void UnloadAll();

    // A remembered asset as T: asset classes and templates by their kind, anything else checked.
    template <class T>
    static std::shared_ptr<T> AssetAs(std::shared_ptr<engine::Object> asset) {
        if constexpr (engine::HasAssetKind<T> || std::is_same_v<T, engine::GameObject>)
            return std::static_pointer_cast<T>(std::move(asset));
        else
            return std::dynamic_pointer_cast<T>(std::move(asset));
    }

    // Observers (tests, diagnostics).
    std::size_t CachedCount() const { return m_loadedAssetBundle.size(); }
    std::size_t PendingCallbackCount() const { return m_asyncTask.size(); }
    int32_t LastAsyncId() const { return m_asyncId; }

private:
    using ObjectTask = tasks::Task<std::shared_ptr<engine::Object>>;
    using BundleTask = tasks::Task<std::shared_ptr<LoadedAssetBundle>>;

    // The three reads of an asset of one type out of a loaded entry, kept untyped so that the
    // loading steps are not repeated per asset type.
    struct AssetReader {
        engine::AssetTypeMask kinds = 0;
        std::function<std::shared_ptr<engine::Object>(const LoadedAssetBundle&, const std::string&)> blocking;
        std::function<engine::Coroutine(const LoadedAssetBundle&, const std::string&, LoadedAssetBundle::AssetCallback)>
            async;
        std::function<ObjectTask(const LoadedAssetBundle&, const std::string&)> awaitable;
    };
    using Done = std::function<void()>;

    template <class T>
    static AssetReader ReaderOf() {
        AssetReader reader;
        reader.kinds = engine::AssetTypeOf<T>();
        reader.blocking = [](const LoadedAssetBundle& e, const std::string& n) -> std::shared_ptr<engine::Object> {
            return e.GetAssetObject<T>(n);
        };
        reader.async = [](const LoadedAssetBundle& e, const std::string& n, LoadedAssetBundle::AssetCallback cb) {
            return e.GetAssetObjectAsync<T>(n, std::move(cb));
        };
        reader.awaitable = [](const LoadedAssetBundle& e, const std::string& n) {
            return tasks::Then<std::shared_ptr<engine::Object>>(
                e.GetAssetObjectAsync<T>(n), [](const std::shared_ptr<T>& asset) -> std::shared_ptr<engine::Object> { return asset; });
        };
        return reader;
    }
    template <class T>
    static tasks::Task<std::shared_ptr<T>> Narrow(const ObjectTask& task) {
        return tasks::Then<std::shared_ptr<T>>(
            task, [](const std::shared_ptr<engine::Object>& asset) { return std::dynamic_pointer_cast<T>(asset); });
    }

    ObjectTask LoadAssetTask(const std::string& path, bool withAsync, AssetReader reader);
    engine::Coroutine LoadAssetRoutine(std::string bundleName, std::string assetName, bool withAsync, AssetReader reader,
                                       tasks::Promise<std::shared_ptr<engine::Object>> promise);
    engine::Coroutine LoadEntryRoutine(std::string bundleName, tasks::Promise<std::shared_ptr<LoadedAssetBundle>> promise);
    // The awaitable bundle load: the routine bundle load run as a task.
    BundleTask LoadAssetBundleTask(const std::string& bundleName);
    // The awaitable dependency chain and then the bundle, yielding the bundle's entry.
    BundleTask EntryTask(const std::string& bundleName);
    // The variant's result when it is not null, else the plain load's.
    static ObjectTask VariantThenPlain(const ObjectTask& variant, std::function<ObjectTask()> plain);

    static std::string Slashed(const std::string& path);
    static std::string Lower(std::string text);
    static std::string CurLangLower();

    int32_t LoadAsyncWith(const std::string& path, LoadAssetAysncFinished::Ptr callback, bool withAsync,
                          AssetReader reader);
    int32_t NewAsyncId(LoadAssetAysncFinished::Ptr callback);
    // The registered callback of the id, which is forgotten; null when none.
    LoadAssetAysncFinished::Ptr TakeAsyncCallback(int32_t asyncId);

    const std::vector<std::string>& GetDepencies(const std::string& bundleName);
    // Remembers a found asset when its bundle and every dependency are loaded (none still loading).
    void RememberAsset(const std::string& path, engine::AssetTypeMask kinds, const std::shared_ptr<engine::Object>& asset);
    void LoadDependencies(const std::string& bundleName);
    std::shared_ptr<LoadedAssetBundle> LoadAssetBundle(const std::string& bundleName);
    void LoadDependenciesAsync(const std::string& bundleName, Done done);
    void LoadDependencyDeepIterate(std::shared_ptr<const std::vector<std::string>> names, std::size_t index, Done done);
    engine::Coroutine LoadAssetBundleAsync(std::string bundleName, LoadedAssetBundle::Callback callback);
    void StartRoutine(engine::Coroutine&& routine);
    void AfterLoad(const std::string& bundleName, const LoadedAssetBundle& entry);

    std::weak_ptr<engine::Behaviour> m_host;
    std::shared_ptr<engine::AssetBundle> m_manifestAssetBundle;
    std::shared_ptr<engine::AssetBundleManifest> m_manifest;
    std::unordered_map<std::string, std::shared_ptr<LoadedAssetBundle>> m_loadedAssetBundle;
    std::unordered_map<std::string, std::vector<std::string>> m_dependencies;
    int32_t m_asyncId = 0;
    std::unordered_map<int32_t, LoadAssetAysncFinished::Ptr> m_asyncTask;
    uint64_t m_generation = 0;  // raised by UnloadAll; older loads finish without bundle
    struct KnownAsset {
        engine::AssetTypeMask kinds;
        std::weak_ptr<engine::Object> asset;
    };
    std::unordered_map<std::string, std::vector<KnownAsset>> m_knownAssets;  // by the path as given
};

}  // namespace Orv
