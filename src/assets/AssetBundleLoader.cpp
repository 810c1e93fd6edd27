/*
 * Opens asset bundles by lower-case name, keeps one entry per name in m_loadedAssetBundle and
 * reads assets or whole scene bundles out of them. A request turns its path into a bundle name,
 * loads the bundles the manifest lists as dependencies, then the bundle itself, and last reads the
 * asset. Blocking calls, callback forms and awaitable tasks share that cache, so a bundle opened
 * through one is found by the others. InitManifest has to succeed before dependencies are known;
 * without it the dependency lists are empty. Failed loads stay cached as entries without a bundle
 * until RemoveInvalidBundle or UnloadAll drops them. UnloadAll also raises m_generation, by which
 * a load suspended across it notices that its entry is gone.
 */
#include "AssetBundleLoader.h"

#include <algorithm>
#include <cctype>

#include "assets/RecordeBundles.h"
#include "engine/Debug.h"
#include "engine/assets/Resources.h"
#include "files/FileUtils.h"
#include "native/I18nUtils.h"
#include "update/SilentUpdateMgr.h"

namespace Orv {

namespace {
constexpr const char* kAtlasMark = AssetBundleLoader::AtlasMark;
constexpr const char* kManifestAsset = "AssetBundleManifest";
// Lets GetDepencies return a reference even when there is no manifest to ask.
const std::vector<std::string> kNoDependencies;
}  // namespace

// ---- LoadedAssetBundle ----

void LoadedAssetBundle::SetAssetBundle(const std::shared_ptr<LoadedAssetBundle>& self,
                                       std::shared_ptr<engine::AssetBundle> bundle) {
    // The bundle and the loading flag are set before any waiter runs, so a callback sees a
    // finished entry. A null bundle is a valid outcome and means the load failed.
    self->m_assetBundle = std::move(bundle);
    self->loading = false;
    // The list is moved out first: a callback that touches this entry's waiters then cannot
    // disturb the loop, and each waiter is called once.
    auto waiting = std::move(self->m_loadingCallback);
    self->m_loadingCallback.clear();
    for (auto& callback : waiting)
        if (callback) callback(self);
}

void LoadedAssetBundle::OnRelease(const std::shared_ptr<LoadedAssetBundle>& self) {
    // Works on a copy, so a callback may change the list while it is walked. The list itself is
    // kept, and Unload does not run these callbacks.
    const auto callbacks = self->m_releaseCallback;
    for (const auto& callback : callbacks)
        if (callback) callback(self);
}

void LoadedAssetBundle::Unload(bool unloadAllLoadedObjects) {
    // The pointer stays set after the unload, so an unloaded entry has to leave the cache too, as
    // it does in UnloadAll.
    if (m_assetBundle) m_assetBundle->Unload(unloadAllLoadedObjects);
}

// ---- names and paths ----

AssetBundleLoader::AssetBundleLoader(std::weak_ptr<engine::Behaviour> host) : m_host(std::move(host)) {}

std::string AssetBundleLoader::Slashed(const std::string& path) {
    std::string out = path;
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string AssetBundleLoader::Lower(std::string text) {
    // Goes byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
    // negative values, which a plain char above 127 can have.
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Builds the key used for the cache, the manifest lookup and the update records. Callers pass the
// path through Slashed first, so that "Ui\Main" and "ui/main" give the same key.
std::string AssetBundleLoader::AssetBundleFullName(const std::string& subPath) {
    return Lower(RawAssetsDirectory) + "/" + Lower(subPath);
}

std::string AssetBundleLoader::AssetBundlePath(const std::string& subPath) {
    return std::string(AssetBundleDirectory) + "/" + Lower(subPath);
}

// An empty result is treated by the loaders as a file that does not exist, and no open is
// attempted.
std::string AssetBundleLoader::AssetBundleFullPath(const std::string& subPath) {
    return FileUtils::Instance()->FullPathForFilename(AssetBundlePath(subPath));
}

// The directory's own name serves as the file name: the manifest bundle lies inside
// AssetBundleDirectory and is called like it, in lower case.
std::string AssetBundleLoader::ManifestFullPath() { return AssetBundleFullPath(AssetBundleDirectory); }

// Takes what follows the last slash and cuts out every atlas mark. The search goes on from the
// place of the cut, so two marks in a row both go. Case is kept, unlike in bundle names.
std::string AssetBundleLoader::AssetName(const std::string& path) {
    const std::string slashed = Slashed(path);
    const auto slash = slashed.rfind('/');
    std::string name = slash == std::string::npos ? slashed : slashed.substr(slash + 1);
    const std::string mark = kAtlasMark;
    for (auto at = name.find(mark); at != std::string::npos; at = name.find(mark, at)) name.erase(at, mark.size());
    return name;
}

std::string AssetBundleLoader::CurLangLower() { return Lower(I18nUtils::Instance()->CurLang()); }

// With the language "EN", "Ui/Main" becomes "en/Ui/Main".
std::string AssetBundleLoader::I18nPath(const std::string& path) { return CurLangLower() + "/" + path; }

// ---- manifest and dependencies ----

void AssetBundleLoader::InitManifest() {
    // A failed attempt leaves m_manifest null, so a later call tries again; after a success
    // further calls do nothing.
    if (m_manifest) return;
    const std::string path = ManifestFullPath();
    std::shared_ptr<engine::AssetBundle> bundle = path.empty() ? nullptr : engine::AssetBundle::LoadFromFile(path);
    std::shared_ptr<engine::AssetBundleManifest> manifest =
        bundle ? bundle->LoadAsset<engine::AssetBundleManifest>(kManifestAsset) : nullptr;
    if (!manifest) {
        // The file opened but holds no manifest: close it, since nothing will refer to it after
        // the return.
        if (bundle) bundle->Unload(true);
        engine::Debug::LogError("AssetBundleLoader: no readable bundle manifest at " +
                                AssetBundlePath(AssetBundleDirectory) +
                                "; every bundle is loaded without dependencies");
        return;
    }
    // The bundle is kept next to the manifest so that UnloadAll can unload it.
    m_manifestAssetBundle = std::move(bundle);
    m_manifest = std::move(manifest);
    m_dependencies.clear();
}

const std::vector<std::string>& AssetBundleLoader::GetDepencies(const std::string& bundleName) {
    // Nothing is cached in this case, so the real lists are found as soon as a manifest is there.
    if (!m_manifest) return kNoDependencies;
    auto it = m_dependencies.find(bundleName);
    if (it != m_dependencies.end()) return it->second;
    // The manifest is asked once per bundle. The returned reference points into the cache, which
    // is why callers that load while walking the names copy the list first.
    return m_dependencies.emplace(bundleName, m_manifest->GetAllDependencies(bundleName)).first->second;
}

void AssetBundleLoader::AfterLoad(const std::string& bundleName, const LoadedAssetBundle& entry) {
    // Looks at the entry after the bundle was stored in it: an opened bundle is recorded, a failed
    // one is handed to the silent updater to wait for.
    if (entry.assetBundle())
        RecordeBundles::Instance()->Recorde(bundleName);
    else
        SilentUpdateMgr::Instance()->WaitUpdate(bundleName);
}

// ---- remembered assets ----

std::shared_ptr<engine::Object> AssetBundleLoader::FindKnownAsset(const std::string& path,
                                                                 engine::AssetTypeMask kinds) const {
    // The key is the path exactly as the caller wrote it, without Slashed or Lower, so two
    // spellings of one path are remembered separately.
    auto it = m_knownAssets.find(path);
    if (it == m_knownAssets.end()) return nullptr;
    for (const auto& known : it->second) {
        if (known.kinds != kinds) continue;
        auto asset = known.asset.lock();
        // RememberAsset keeps at most one record per kinds value, so a dead match ends the search.
        // The caller then loads the asset in the normal way.
        if (!engine::IsAlive(asset)) return nullptr;
        return asset;
    }
    return nullptr;
}

int32_t AssetBundleLoader::TakeKnownAnswer(const std::string& path, engine::AssetTypeMask kinds,
                                           std::shared_ptr<engine::Object>& asset) {
    asset = FindKnownAsset(path, kinds);
    // 0 means "not known, load it"; it cannot be mistaken for an id from the increment below,
    // which gives 1 as the first id after UnloadAll.
    if (!asset) return 0;
    return ++m_asyncId;  // registered and answered within the call, so nothing stays registered
}

void AssetBundleLoader::RememberAsset(const std::string& path, engine::AssetTypeMask kinds,
                                      const std::shared_ptr<engine::Object>& asset) {
    const std::string bundleName = AssetBundleFullName(Slashed(path));
    // Ready means the load has ended, with or without a bundle. A failed entry counts because
    // loading it again would only return the same cached entry; RemoveInvalidBundle forgets the
    // remembered assets when it drops such entries.
    auto ready = [this](const std::string& name) {
        auto it = m_loadedAssetBundle.find(name);
        return it != m_loadedAssetBundle.end() && it->second && !it->second->loading;
    };
    // A remembered asset lets later requests skip the bundle steps, so it is stored only when the
    // bundle and all its dependencies have nothing left to load.
    if (!ready(bundleName)) return;
    for (const auto& name : GetDepencies(bundleName))
        if (!ready(name)) return;
    auto& known = m_knownAssets[path];
    for (auto& k : known)
        if (k.kinds == kinds) {
            // Replaces the record of the same kinds instead of adding a second one, which
            // FindKnownAsset relies on.
            k.asset = asset;
            return;
        }
    known.push_back({kinds, asset});
}

// ---- blocking ----

std::shared_ptr<LoadedAssetBundle> AssetBundleLoader::LoadAssetBundle(const std::string& bundleName) {
    // A failed entry is returned as well, so a missing file is not looked up again on every
    // request.
    if (auto it = m_loadedAssetBundle.find(bundleName); it != m_loadedAssetBundle.end()) return it->second;
    const std::string full = AssetBundleFullPath(bundleName);
    std::shared_ptr<engine::AssetBundle> bundle = full.empty() ? nullptr : engine::AssetBundle::LoadFromFile(full);
    auto entry = std::make_shared<LoadedAssetBundle>();
    // Cached before the result is set and reported, so a load of the same name made from there
    // finds this entry instead of opening the file twice.
    m_loadedAssetBundle[bundleName] = entry;
    LoadedAssetBundle::SetAssetBundle(entry, std::move(bundle));
    AfterLoad(bundleName, *entry);
    return entry;
}

void AssetBundleLoader::LoadDependencies(const std::string& bundleName) {
    const auto names = GetDepencies(bundleName);  // a copy: the loads below may add to the cache
    for (const auto& name : names) LoadAssetBundle(name);
}

std::shared_ptr<LoadedAssetBundle> AssetBundleLoader::LoadLoadedAssetBundle(const std::string& path) {
    const std::string bundleName = AssetBundleFullName(Slashed(path));
    // Dependencies go first, so they are open by the time an asset is read from the bundle.
    // LoadAssetBundle does not load them by itself.
    LoadDependencies(bundleName);
    return LoadAssetBundle(bundleName);
}

// A plain lookup that starts nothing; the entry found may still be loading or may have failed.
std::shared_ptr<LoadedAssetBundle> AssetBundleLoader::GetLoadedAssetBundle(const std::string& path) const {
    auto it = m_loadedAssetBundle.find(AssetBundleFullName(Slashed(path)));
    return it == m_loadedAssetBundle.end() ? nullptr : it->second;
}

// ---- routines ----

void AssetBundleLoader::StartRoutine(engine::Coroutine&& routine) {
    // Once the host component is gone the routine is dropped without being started.
    if (auto host = m_host.lock()) host->StartCoroutine(std::move(routine));
}

// Ends in one of three ways: a finished entry answers at once, a loading one takes the callback as
// a waiter, and an unknown name is opened here. The parameters are values because the routine can
// outlive the caller's strings.
engine::Coroutine AssetBundleLoader::LoadAssetBundleAsync(std::string bundleName,
                                                          LoadedAssetBundle::Callback callback) {
    if (auto it = m_loadedAssetBundle.find(bundleName); it != m_loadedAssetBundle.end()) {
        // Held by value, so the entry survives a callback that empties the cache.
        auto entry = it->second;
        if (entry->loading)
            entry->AddLoadingCallback(callback);
        else if (callback)
            callback(entry);
        co_return;
    }
    auto entry = std::make_shared<LoadedAssetBundle>();
    // Cached before the wait: a second request for this name then joins the waiters rather than
    // opening the same file again.
    m_loadedAssetBundle[bundleName] = entry;
    // Compared after the wait to learn whether UnloadAll ran while the file was being opened.
    const uint64_t generation = m_generation;
    std::shared_ptr<engine::AssetBundle> bundle;
    const std::string full = AssetBundleFullPath(bundleName);
    if (!full.empty()) {
        // Set only when there is a file to open. With an empty path the routine runs through
        // without a wait and ends as a failed load.
        entry->loading = true;
        auto request = engine::AssetBundle::LoadFromFileAsync(full);
        co_yield engine::Yield::Operation(request);
        bundle = request->assetBundle();
    }
    if (generation != m_generation) {
        // Everything was unloaded meanwhile: this entry is no longer cached, so what it opened
        // is released at once and the waiters get an entry without bundle.
        if (bundle) bundle->Unload(true);
        // AfterLoad is left out on this path, so the abandoned load is neither recorded nor handed
        // to the updater.
        LoadedAssetBundle::SetAssetBundle(entry, nullptr);
        if (callback) callback(entry);
        co_return;
    }
    // Order of the answers: the waiters that joined during the load, then the record or update
    // wait, then this call's own callback.
    LoadedAssetBundle::SetAssetBundle(entry, std::move(bundle));
    AfterLoad(bundleName, *entry);
    if (callback) callback(entry);
}

void AssetBundleLoader::LoadDependenciesAsync(const std::string& bundleName, Done done) {
    // Shared ownership, because the chain of callbacks goes on after this call has returned.
    auto names = std::make_shared<const std::vector<std::string>>(GetDepencies(bundleName));
    // Needed before the iteration, which reads names[index] without a check. Here `done` runs
    // before the call returns.
    if (names->empty()) {
        if (done) done();
        return;
    }
    LoadDependencyDeepIterate(std::move(names), 0, std::move(done));
}

// Loads one dependency at a time, each callback starting the next. For {a, b}: index 0 loads a,
// then 0 + 1 is not 2, so index 1 loads b, then 1 + 1 equals 2 and `done` runs. The entry is
// ignored, so a failed dependency does not stop the chain.
void AssetBundleLoader::LoadDependencyDeepIterate(std::shared_ptr<const std::vector<std::string>> names,
                                                  std::size_t index, Done done) {
    const std::string name = (*names)[index];
    auto next = [this, names, index, done](const std::shared_ptr<LoadedAssetBundle>&) {
        if (index + 1 == names->size()) {
            if (done) done();
        } else {
            LoadDependencyDeepIterate(names, index + 1, done);
        }
    };
    StartRoutine(LoadAssetBundleAsync(name, std::move(next)));
}

// ---- callback forms ----

int32_t AssetBundleLoader::NewAsyncId(LoadAssetAysncFinished::Ptr callback) {
    ++m_asyncId;
    m_asyncTask[m_asyncId] = std::move(callback);
    return m_asyncId;
}

AssetBundleLoader::LoadAssetAysncFinished::Ptr AssetBundleLoader::TakeAsyncCallback(int32_t asyncId) {
    auto it = m_asyncTask.find(asyncId);
    if (it == m_asyncTask.end()) return nullptr;
    // Taken out of the table before it is invoked, so a callback is answered at most once. Null
    // means the request was cancelled, cleared by UnloadAll or registered without a callback.
    auto callback = std::move(it->second);
    m_asyncTask.erase(it);
    return callback;
}

// Chains three steps: the dependencies, the bundle, then the asset through `reader`. `withAsync`
// affects only the last step; the bundles are loaded asynchronously either way.
int32_t AssetBundleLoader::LoadAsyncWith(const std::string& path, LoadAssetAysncFinished::Ptr callback, bool withAsync,
                                         AssetReader reader) {
    const int32_t id = NewAsyncId(std::move(callback));
    const std::string slashed = Slashed(path);
    const std::string bundleName = AssetBundleFullName(slashed);
    const std::string assetName = AssetName(slashed);
    auto completion = [this, id, path = path, assetName, withAsync, reader](const std::shared_ptr<LoadedAssetBundle>& entry) {
        auto cb = TakeAsyncCallback(id);
        // Cancelling does not stop the bundle loads, which stay cached; it only skips reading the
        // asset and the answer.
        if (!cb) return;
        if (!withAsync) {
            auto asset = reader.blocking(*entry, assetName);
            // A missing asset is not remembered, so the next request looks for it again.
            if (asset) RememberAsset(path, reader.kinds, asset);
            cb->Invoke(std::move(asset));
            return;
        }
        // The callback has already left the table, so CancelAsync no longer has an effect once the
        // asynchronous read begins.
        auto answer = [cb](const std::shared_ptr<engine::Object>& asset) { cb->Invoke(asset); };
        StartRoutine(reader.async(*entry, assetName, std::move(answer)));
    };
    LoadDependenciesAsync(bundleName, [this, bundleName, completion] {
        StartRoutine(LoadAssetBundleAsync(bundleName, completion));
    });
    return id;
}

int32_t AssetBundleLoader::LoadSceneAsync(const std::string& path, LoadAssetAysncFinished::Ptr callback) {
    const int32_t id = NewAsyncId(std::move(callback));
    const std::string bundleName = AssetBundleFullName(Slashed(path));
    auto completion = [this, id](const std::shared_ptr<LoadedAssetBundle>& entry) {
        // A scene request is answered with the bundle itself, not with an asset from it; null
        // tells that the bundle could not be opened.
        if (auto cb = TakeAsyncCallback(id)) cb->Invoke(entry->assetBundle());
    };
    LoadDependenciesAsync(bundleName, [this, bundleName, completion] {
        StartRoutine(LoadAssetBundleAsync(bundleName, completion));
    });
    return id;
}

engine::Coroutine AssetBundleLoader::LoadLoadedAssetBundleAsync(std::string path,
                                                                LoadAssetBundleAsyncFinished::Ptr callback) {
    const std::string bundleName = AssetBundleFullName(Slashed(path));
    // Dependencies first, as the blocking form does; then the bundle itself.
    auto dependenciesDone = std::make_shared<bool>(false);
    // With no dependencies the flag is set inside this call, so it is tested before waiting. It is
    // shared because the chain holds it independently of this routine.
    LoadDependenciesAsync(bundleName, [dependenciesDone] { *dependenciesDone = true; });
    // The waits are named locals: a temporary inside a co_yield expression is destroyed twice by
    // this compiler when it holds a lambda with captures.
    if (!*dependenciesDone) {
        engine::Yield untilDependencies = engine::Yield::Until([dependenciesDone] { return *dependenciesDone; });
        co_yield untilDependencies;
    }
    // The outer pointer is a box shared with the callback, the inner one stays null until the
    // answer comes. A failed load still delivers an entry, so non-null means finished, not
    // successful.
    auto result = std::make_shared<std::shared_ptr<LoadedAssetBundle>>();
    auto keep = [result](const std::shared_ptr<LoadedAssetBundle>& entry) { *result = entry; };
    StartRoutine(LoadAssetBundleAsync(bundleName, std::move(keep)));
    if (!*result) {
        engine::Yield untilLoaded = engine::Yield::Until([result] { return *result != nullptr; });
        co_yield untilLoaded;
    }
    if (callback) callback->Invoke(*result);
}

// Tries the language variant first and the plain path when that has no bundle: in language "en",
// "Ui/Main" is sought as "en/Ui/Main", then as "Ui/Main". The returned id is that of the first
// load; the plain one registers under its own.
int32_t AssetBundleLoader::LoadSceneAsyncI18n(const std::string& path, LoadAssetAysncFinished::Ptr callback) {
    if (CurLangLower().empty()) return LoadSceneAsync(path, std::move(callback));
    auto adapter = LoadAssetAysncFinished::FromFunction([this, path, callback](std::shared_ptr<engine::Object> bundle) {
        if (bundle) {
            if (callback) callback->Invoke(std::move(bundle));
        } else {
            LoadSceneAsync(path, callback);
        }
    });
    return LoadSceneAsync(I18nPath(path), std::move(adapter));
}

// ---- awaitable forms ----

AssetBundleLoader::BundleTask AssetBundleLoader::LoadAssetBundleTask(const std::string& bundleName) {
    // The callback's copy and the one given to tasks::Run belong to the same task: the routine's
    // answer completes what the caller waits for.
    tasks::Promise<std::shared_ptr<LoadedAssetBundle>> promise;
    auto answer = [promise](const std::shared_ptr<LoadedAssetBundle>& entry) mutable { promise.SetResult(entry); };
    return tasks::Run(m_host.lock(), promise, LoadAssetBundleAsync(bundleName, std::move(answer)));
}

// The awaitable counterpart of LoadLoadedAssetBundleAsync with a callback: dependencies one after
// another, then the bundle. A task that is already complete is not waited for.
engine::Coroutine AssetBundleLoader::LoadEntryRoutine(std::string bundleName,
                                                      tasks::Promise<std::shared_ptr<LoadedAssetBundle>> promise) {
    const std::vector<std::string> names = GetDepencies(bundleName);  // a copy: loads add to the cache
    for (const auto& name : names) {
        BundleTask dependency = LoadAssetBundleTask(name);
        if (!dependency.IsCompleted()) {
            // A named local for the same reason as in the callback form above; this holds for the
            // other waits in these routines too.
            engine::Yield wait = dependency.Wait();
            co_yield wait;
        }
        dependency.Result();  // a failed dependency loads on; only a fault ends the chain
    }
    BundleTask own = LoadAssetBundleTask(bundleName);
    if (!own.IsCompleted()) {
        engine::Yield wait = own.Wait();
        co_yield wait;
    }
    promise.SetResult(own.Result());
}

AssetBundleLoader::BundleTask AssetBundleLoader::EntryTask(const std::string& bundleName) {
    tasks::Promise<std::shared_ptr<LoadedAssetBundle>> promise;
    // The routine sets the result on its copy of the promise, while tasks::Run drives it on the
    // host.
    return tasks::Run(m_host.lock(), promise, LoadEntryRoutine(bundleName, promise));
}

tasks::Task<std::shared_ptr<LoadedAssetBundle>> AssetBundleLoader::LoadLoadedAssetBundleAsync(const std::string& path) {
    return EntryTask(AssetBundleFullName(Slashed(path)));
}

AssetBundleLoader::ObjectTask AssetBundleLoader::LoadAssetTask(const std::string& path, bool withAsync,
                                                               AssetReader reader) {
    const std::string slashed = Slashed(path);
    tasks::Promise<std::shared_ptr<engine::Object>> promise;
    return tasks::Run(m_host.lock(), promise,
                      LoadAssetRoutine(AssetBundleFullName(slashed), AssetName(slashed), withAsync, std::move(reader), promise));
}

// Takes no async id and leaves m_knownAssets alone, so CancelAsync does not reach a task and its
// asset is not remembered.
engine::Coroutine AssetBundleLoader::LoadAssetRoutine(std::string bundleName, std::string assetName, bool withAsync,
                                                      AssetReader reader,
                                                      tasks::Promise<std::shared_ptr<engine::Object>> promise) {
    BundleTask entryTask = EntryTask(bundleName);
    if (!entryTask.IsCompleted()) {
        engine::Yield wait = entryTask.Wait();
        co_yield wait;
    }
    const std::shared_ptr<LoadedAssetBundle> entry = entryTask.Result();
    if (!withAsync) {
        // The bundle was awaited above, but this read completes within the current step; the
        // branch below waits for the read as well.
        promise.SetResult(reader.blocking(*entry, assetName));
        co_return;
    }
    ObjectTask read = reader.awaitable(*entry, assetName);
    if (!read.IsCompleted()) {
        engine::Yield wait = read.Wait();
        co_yield wait;
    }
    promise.SetResult(read.Result());
}

tasks::Task<std::shared_ptr<engine::Object>> AssetBundleLoader::LoadSceneAsync(const std::string& path) {
    return tasks::Then<std::shared_ptr<engine::Object>>(
        LoadLoadedAssetBundleAsync(path),
        [](const std::shared_ptr<LoadedAssetBundle>& entry) -> std::shared_ptr<engine::Object> {
            // A bundle that could not be opened gives a completed task with a null result, not a
            // fault; the language fallback depends on that.
            return entry->assetBundle();
        });
}

// `plain` is a function rather than a task so that the second load starts only when it is needed.
AssetBundleLoader::ObjectTask AssetBundleLoader::VariantThenPlain(const ObjectTask& variant,
                                                                  std::function<ObjectTask()> plain) {
    tasks::Promise<std::shared_ptr<engine::Object>> promise;
    variant.OnCompleted([promise, plain](const ObjectTask& done) mutable {
        // A fault is passed on without trying the plain path; only a variant that completed with
        // null leads to the fallback.
        if (done.IsFaulted()) promise.SetException(done.Error());
        else if (done.Result()) promise.SetResult(done.Result());
        else tasks::Forward(plain(), promise);
    });
    return promise.GetTask();
}

tasks::Task<std::shared_ptr<engine::Object>> AssetBundleLoader::LoadSceneAsyncI18n(const std::string& path) {
    if (CurLangLower().empty()) return LoadSceneAsync(path);
    return VariantThenPlain(LoadSceneAsync(I18nPath(path)), [this, path] { return LoadSceneAsync(path); });
}

// ---- cache upkeep ----

void AssetBundleLoader::CancelAsync(int32_t asyncId) { m_asyncTask.erase(asyncId); }

void AssetBundleLoader::RemoveInvalidBundle() {
    std::vector<std::string> invalid;
    // Entries still loading have no bundle either, but must stay: their routine will fill them and
    // later requests join them. Names are collected first because erasing inside this loop would
    // invalidate its iterator.
    for (const auto& [name, entry] : m_loadedAssetBundle)
        if (!entry || (!entry->assetBundle() && !entry->loading)) invalid.push_back(name);
    for (const auto& name : invalid) m_loadedAssetBundle.erase(name);
    if (!invalid.empty()) m_knownAssets.clear();  // a load may now find what was missing
}

void AssetBundleLoader::UnloadAll() {
    for (const auto& [name, entry] : m_loadedAssetBundle)
        if (entry) entry->Unload(true);
    m_asyncId = 0;
    // Pending callback requests are dropped unanswered: their completion finds no callback and
    // returns. Tasks still get an entry, without a bundle.
    m_asyncTask.clear();
    m_loadedAssetBundle.clear();
    m_dependencies.clear();
    m_knownAssets.clear();
    // Makes every LoadAssetBundleAsync suspended at this point discard its bundle when it resumes,
    // instead of treating its uncached entry as loaded.
    ++m_generation;
    if (m_manifestAssetBundle) m_manifestAssetBundle->Unload(true);
    m_manifestAssetBundle = nullptr;
    // Dependencies are unknown again from here on, until InitManifest is called and succeeds.
    m_manifest = nullptr;
    // Comes last, after the caches have let go of their references, so that what they held can
    // count as unused.
    engine::Resources::UnloadUnusedAssets();
    engine::GC::Collect();
}

}  // namespace Orv
