/*
 * Opens bundles of named assets, turns their entries into engine objects on demand, and tracks
 * which bundles are loaded until they are unloaded or their assets swept. An opened archive goes
 * through Register into a process-wide list; a name is then resolved to an index, and LoadAt
 * decodes that entry, makes the object and caches it under the same index. References met while
 * making an asset come back through Resolve into LoadAt, possibly of another bundle. The
 * asynchronous forms only open or decode on workers and post back to the main thread, since the
 * list, the caches and the objects have no locks.
 */
#include "AssetBundle.h"

#include <algorithm>
#include <unordered_map>

#include "../Debug.h"
#include "../MainThreadContext.h"
#include "../ThreadPool.h"
#include "../Time.h"
#include "AssetInternal.h"
#include "AssetReaders.h"
#include "BundleArchive.h"
#include "SceneAsset.h"

namespace engine {

using nlohmann::json;

// Decoded payloads by asset index. The asynchronous job owns it; the bundle's m_readAhead points
// at it only while FinishAsync runs.
struct AssetBundle::ReadAhead {
    std::unordered_map<std::size_t, AssetPayload> payloads;
};

namespace {

// Holds a share of each registered bundle, so a bundle stays loaded even when its caller drops the
// pointer. There is no lock, so workers must not touch it.
std::vector<std::shared_ptr<AssetBundle>>& Loaded() {
    static std::vector<std::shared_ptr<AssetBundle>> loaded;
    return loaded;
}

// Templates of bundles unloaded without their objects. The world still lists their objects, so
// unlike other assets they would never go by themselves; the sweep looks at them too.
std::vector<std::shared_ptr<Object>>& Orphans() {
    static std::vector<std::shared_ptr<Object>> orphans;
    return orphans;
}

std::string Describe(const BundleIndexEntry& e) { return std::string(AssetKindName(e.kind)) + " '" + e.name + "'"; }

// Worded to follow "The asset bundle": a file origin gives its path in quotes, and bytes give
// "from memory", since they have no path to show.
std::string Origin(const std::string& origin, bool fromFile) { return fromFile ? "'" + origin + "'" : "from memory"; }

// Either archive is set and error is empty, or archive is null and error holds the full line to
// log.
struct Opened {
    std::shared_ptr<BundleArchive> archive;
    std::string error;
};

// Opens and checks a bundle; touches no engine object, so workers may run it.
Opened OpenBundle(const std::string& origin, std::vector<uint8_t> bytes, bool fromFile) {
    // Exceptions become an error text here, because this may run on a pool thread where no caller
    // could receive them. Nothing is logged either; the main thread does that once it has the
    // result.
    Opened o;
    try {
        std::string why;
        if (fromFile) {
            o.archive = OpenBundleFile(origin, why);
            if (!o.archive) o.error = "Unable to open the asset bundle '" + origin + "': " + why;
        } else {
            o.archive = BundleArchive::Open(std::move(bytes), why);
            if (!o.archive) o.error = "The asset bundle from memory is damaged: " + why;
        }
    } catch (const std::exception& e) {
        o.archive.reset();
        o.error = "The asset bundle " + Origin(origin, fromFile) + " cannot be read: " + e.what();
    }
    return o;
}

// Decodes the assets asked for and, transitively, the assets of the same bundle they refer to
// and that are not loaded yet, so the main thread only has to make the objects.
void ReadAheadOf(BundleArchive& archive, const std::vector<std::size_t>& targets, std::unordered_set<std::size_t> skip,
                 std::unordered_map<std::size_t, AssetPayload>& out) {
    // skip starts with the assets already loaded and gains each index as it is queued, so nothing
    // is decoded twice and reference cycles end. With target 3 referring to 5, and 5 back to 3: 3
    // is queued and decoded, 5 is queued and decoded, and the second 3 is refused by the insert.
    std::vector<std::size_t> queue;
    for (std::size_t i : targets)
        if (skip.insert(i).second) queue.push_back(i);
    while (!queue.empty()) {
        const std::size_t i = queue.back();
        queue.pop_back();
        AssetPayload payload = DecodeAsset(archive, archive.assets()[i]);
        if (payload.ok && payload.json.is_structured()) {
            std::vector<std::string> names;
            CollectLocalReferences(payload.json, archive.name(), names);
            // A reference may not say which kind it wants, so every entry that FindAll gives for
            // the name is decoded. A surplus payload costs only time: it is dropped unused with
            // the rest of the read-ahead.
            for (const auto& n : names)
                if (const auto* all = archive.FindAll(n))
                    for (std::size_t j : *all)
                        if (skip.insert(j).second) queue.push_back(j);
        }
        // A failed payload is stored too, so LoadAt can report its error without decoding again.
        out.emplace(i, std::move(payload));
    }
}

}  // namespace

// The order matters: the base reads the name before archive is moved from, and m_loaded is sized
// through m_archive, which therefore has to stay declared before it in the class.
AssetBundle::AssetBundle(std::shared_ptr<BundleArchive> archive)
    : Object(archive->name()), m_archive(std::move(archive)), m_loaded(m_archive->assets().size()) {}

// ---- opening --------------------------------------------------------------------------

std::shared_ptr<AssetBundle> AssetBundle::Register(std::shared_ptr<BundleArchive> archive, const std::string& origin) {
    // The check happens here and not when a load is asked for, so of two asynchronous loads of one
    // bundle name the one that finishes second is refused.
    if (FindLoaded(archive->name())) {
        Debug::LogError("The asset bundle " + origin + " cannot be loaded: another bundle named '" + archive->name() +
                        "' is already loaded");
        return nullptr;
    }
    std::shared_ptr<AssetBundle> bundle(new AssetBundle(std::move(archive)));
    Loaded().push_back(bundle);
    assetdetail::RegisterScenes(bundle);
    return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path) {
    Opened o = OpenBundle(path, {}, true);
    if (!o.archive) {
        Debug::LogError(o.error);
        return nullptr;
    }
    return Register(std::move(o.archive), Origin(path, true));
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::vector<uint8_t> bytes) {
    Opened o = OpenBundle("", std::move(bytes), false);
    if (!o.archive) {
        Debug::LogError(o.error);
        return nullptr;
    }
    return Register(std::move(o.archive), Origin("", false));
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadAsync(std::string origin, std::vector<uint8_t> bytes,
                                                                 bool fromFile) {
    auto request = std::make_shared<AssetBundleCreateRequest>();
    const auto asked = assetdetail::FrameStamp::Now();
    // Copies origin, because the job below moves the original away. The request completes on
    // failure as well, so a routine waiting on it always goes on and finds a null bundle.
    auto finish = [request, origin, fromFile](Opened& o) {
        if (o.archive) request->m_bundle = Register(std::move(o.archive), Origin(origin, fromFile));
        else Debug::LogError(o.error);
        request->Complete();
    };
    // The job holds the request only inside `finish`, which it moves on to the main thread, so
    // the request and its callbacks are never released on a worker.
    ThreadPool::QueueUserWorkItem(
        [origin = std::move(origin), bytes = std::move(bytes), fromFile, asked, finish = std::move(finish)]() mutable {
            Opened o = OpenBundle(origin, std::move(bytes), fromFile);
            assetdetail::PostToLaterFrame(asked, [finish = std::move(finish), o = std::move(o)]() mutable { finish(o); });
        });
    return request;
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path) {
    return LoadAsync(path, {}, true);
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromMemoryAsync(std::vector<uint8_t> bytes) {
    return LoadAsync("", std::move(bytes), false);
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() { return Loaded(); }

std::shared_ptr<AssetBundle> AssetBundle::FindLoaded(const std::string& bundleName) {
    for (const auto& b : Loaded())
        if (b->GetName() == bundleName) return b;
    return nullptr;
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
    // Works on a copy, since Unload erases the bundle from the list being walked.
    auto all = Loaded();
    for (auto& b : all) b->Unload(unloadAllObjects);
}

// ---- contents -------------------------------------------------------------------------

std::optional<std::size_t> AssetBundle::Search(const std::string& name, AssetTypeMask kinds) const {
    // FindAll's entries may differ in letter case and in kind. If it lists "Sword" at 2 and then
    // "sword" at 5, both of a wanted kind, asking for "sword" gives 5 and asking for "SWORD" gives
    // 2.
    const auto* all = m_archive ? m_archive->FindAll(name) : nullptr;
    if (!all) return std::nullopt;
    std::optional<std::size_t> anyCase;
    for (std::size_t i : *all) {
        const BundleIndexEntry& e = m_archive->assets()[i];
        if (!(kinds & AssetTypeBit(e.kind))) continue;
        if (e.name == name) return i;
        if (!anyCase) anyCase = i;
    }
    return anyCase;
}

std::optional<std::size_t> AssetBundle::Find(const std::string& name, AssetTypeMask kinds) const {
    if (!m_archive) return std::nullopt;
    // The memo is keyed by the spelling asked for and then by the exact mask. Misses are
    // remembered as well, which holds because the index of an open archive is fixed; Unload clears
    // the memo.
    auto& answers = m_found[name];
    for (const auto& [mask, index] : answers)
        if (mask == kinds) return index;
    // Names come from content, so the memo stays small; a flood of distinct names still
    // cannot grow it without bound.
    if (m_found.size() > 4096) {
        m_found.clear();
        return Search(name, kinds);
    }
    const auto index = Search(name, kinds);
    answers.emplace_back(kinds, index);
    return index;
}

bool AssetBundle::Contains(const std::string& name) const { return Find(name, kAnyAssetType).has_value(); }

// Duplicates are judged by exact spelling: two kinds sharing a name give one entry, while names
// differing in case both appear.
std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> out;
    if (!m_archive) return out;
    for (const auto& e : m_archive->assets())
        if (std::find(out.begin(), out.end(), e.name) == out.end()) out.push_back(e.name);
    return out;
}

std::vector<std::string> AssetBundle::GetAllScenePaths() const {
    std::vector<std::string> out;
    if (!m_archive) return out;
    for (const auto& e : m_archive->assets())
        if (e.kind == AssetKind::Scene) out.push_back(e.name);
    return out;
}

// ---- loading --------------------------------------------------------------------------

std::shared_ptr<Object> AssetBundle::LoadAt(std::size_t index, std::string& error) {
    // The size check matters after an unload, which leaves m_loaded empty while callers may still
    // hold an index.
    if (index < m_loaded.size() && m_loaded[index]) return m_loaded[index];
    const std::shared_ptr<BundleArchive> archive = m_archive;  // keeps `entry` valid through the make
    if (!archive) {
        error = "the bundle has been unloaded";
        return nullptr;
    }
    const BundleIndexEntry& entry = archive->assets()[index];
    // Guards against endless recursion. If A refers to B and B to A, making A marks it, making B
    // asks for A again, and that inner call ends here with an error. A cycle through another
    // bundle also comes back to this set.
    if (m_making.count(index)) {
        error = "the " + Describe(entry) + " refers back to itself";
        return nullptr;
    }
    AssetPayload payload;
    if (!TakeReadAhead(index, payload)) payload = DecodeAsset(*archive, entry);
    if (!payload.ok) {
        error = payload.error;
        return nullptr;
    }
    m_making.insert(index);
    std::shared_ptr<Object> asset;
    try {
        asset = MakeAsset(entry, std::move(payload), ReferenceLookup(),
                          std::static_pointer_cast<AssetBundle>(shared_from_this()), error);
    } catch (...) {
        // Without this, an asset whose making threw once would be refused as self-referring at
        // each later attempt.
        m_making.erase(index);
        throw;
    }
    m_making.erase(index);
    if (!asset) return nullptr;
    // Templates keep the name MakeAsset left them with.
    if (entry.kind != AssetKind::Template) asset->SetName(entry.name);
    if (m_archive) m_loaded[index] = asset;  // an asset made while its bundle was unloaded is not kept
    return asset;
}

// Hands a payload over once and forgets it; a later attempt at the same index decodes from the
// archive again.
bool AssetBundle::TakeReadAhead(std::size_t index, AssetPayload& out) {
    if (!m_readAhead) return false;
    auto it = m_readAhead->payloads.find(index);
    if (it == m_readAhead->payloads.end()) return false;
    out = std::move(it->second);
    m_readAhead->payloads.erase(it);
    return true;
}

std::shared_ptr<Object> AssetBundle::LoadLogged(std::size_t index) {
    // Held across the load because making an asset can run code that unloads this bundle, and the
    // error line still needs the entry's description.
    const std::shared_ptr<BundleArchive> archive = m_archive;
    std::string error;
    auto asset = LoadAt(index, error);
    if (!asset)
        Debug::LogError("AssetBundle '" + GetName() + "': cannot load the " +
                        (archive ? Describe(archive->assets()[index]) : std::string("asset")) + ": " + error);
    return asset;
}

std::shared_ptr<Object> AssetBundle::LoadAsset(const std::string& name, AssetTypeMask kinds) {
    if (!m_archive) {
        Debug::LogError("AssetBundle '" + GetName() + "' has been unloaded; '" + name + "' cannot be loaded from it");
        return nullptr;
    }
    // A name that is absent, or present only in other kinds, gives null silently; only an asset
    // that exists but cannot be made is logged.
    const auto found = Find(name, kinds);
    if (!found) return nullptr;
    if (const auto& made = m_loaded[*found]) return made;
    return LoadLogged(*found);
}

std::vector<std::shared_ptr<Object>> AssetBundle::LoadAllAssets(AssetTypeMask kinds) {
    std::vector<std::shared_ptr<Object>> out;
    if (!m_archive) return out;
    const std::size_t n = m_archive->assets().size();
    // m_archive is tested on every turn because making one asset may unload the bundle. Assets
    // that fail are left out, so positions in the result don't match index positions.
    for (std::size_t i = 0; i < n && m_archive; ++i)
        if (kinds & AssetTypeBit(m_archive->assets()[i].kind))
            if (auto a = LoadLogged(i)) out.push_back(std::move(a));
    return out;
}

FieldContext::AssetLookup AssetBundle::ReferenceLookup() {
    // Captures a plain `this` and holds no share of the bundle, so the lookup must not be called
    // after the bundle is gone.
    return [this](const json& ref, AssetTypeMask kinds, std::string& error) { return Resolve(ref, kinds, error); };
}

// Finds the asset a JSON reference names by "asset", with optional "kind" and "bundle". Null with
// `error` filled means the reference is bad or its asset failed; null with `error` untouched means
// the other bundle is not loaded, which is only warned about.
std::shared_ptr<Object> AssetBundle::Resolve(const json& ref, AssetTypeMask kinds, std::string& error) {
    auto name = ref.find("asset");
    if (name == ref.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
        error = "an asset reference needs an \"asset\" name";
        return nullptr;
    }
    const std::string& assetName = name->get_ref<const std::string&>();
    // An explicit kind narrows the mask to one bit and must be among those the field accepts: with
    // kinds 0b011, a kind of bit 0b010 leaves 0b010, and one of bit 0b100 is an error.
    if (auto kind = ref.find("kind"); kind != ref.end()) {
        AssetKind k;
        if (!kind->is_string() || !ParseAssetKind(kind->get<std::string>(), k) || !(kinds & AssetTypeBit(k))) {
            error = "the reference to '" + assetName + "' names a kind that does not fit this field";
            return nullptr;
        }
        kinds = AssetTypeBit(k);
    }
    AssetBundle* target = this;
    // Keeps the other bundle alive during the load, as `target` is a bare pointer.
    std::shared_ptr<AssetBundle> other;
    if (auto b = ref.find("bundle"); b != ref.end()) {
        if (!b->is_string() || b->get_ref<const std::string&>().empty()) {
            error = "the reference to '" + assetName + "' has a \"bundle\" that is no name";
            return nullptr;
        }
        if (b->get_ref<const std::string&>() != GetName()) {
            other = FindLoaded(b->get<std::string>());
            if (!other) {
                Debug::LogWarning("AssetBundle '" + GetName() + "': the reference to '" + assetName + "' of the bundle '" +
                                  b->get<std::string>() + "' stays empty: that bundle is not loaded");
                return nullptr;
            }
            target = other.get();
        }
    }
    const auto found = target->Find(assetName, kinds);
    if (!found) {
        error = "the bundle '" + target->GetName() + "' has no asset '" + assetName + "' of a kind this field takes";
        return nullptr;
    }
    // A copy, because LoadAt may end with the target unloaded and its archive gone, while the
    // message below still needs the entry.
    const BundleIndexEntry entry = target->m_archive->assets()[*found];
    std::string inner;
    auto asset = target->LoadAt(*found, inner);
    if (!asset) error = "the " + Describe(entry) + ": " + inner;
    return asset;
}

// ---- asynchronous asset loads ---------------------------------------------------------

std::shared_ptr<AssetBundleRequest> AssetBundle::StartAsync(std::vector<std::size_t> targets) {
    auto request = std::make_shared<AssetBundleRequest>();
    const auto asked = assetdetail::FrameStamp::Now();
    // Even with nothing to load, completion waits for a later frame, so callers see the same
    // timing in each case.
    if (!m_archive || targets.empty()) {
        assetdetail::PostToLaterFrame(asked, [request] { request->Complete(); });
        return request;
    }
    // A snapshot for the worker, which may not read m_loaded. If it is out of date by the finish,
    // LoadAt still decides rightly: an asset made meanwhile comes from the cache, and one swept
    // meanwhile is decoded on the main thread.
    std::unordered_set<std::size_t> loaded;
    for (std::size_t i = 0; i < m_loaded.size(); ++i)
        if (m_loaded[i]) loaded.insert(i);
    // Weak, so a pending request does not keep the bundle alive. If the bundle is gone or unloaded
    // by then, the request completes with no assets.
    std::weak_ptr<AssetBundle> self = std::static_pointer_cast<AssetBundle>(shared_from_this());
    auto finish = [self, request, targets](ReadAhead& ahead) {
        auto bundle = self.lock();
        if (bundle && bundle->isLoaded()) bundle->FinishAsync(targets, ahead, *request);
        request->Complete();
    };
    ThreadPool::QueueUserWorkItem([archive = m_archive, targets, loaded = std::move(loaded), asked,
                                   finish = std::move(finish)]() mutable {
        auto ahead = std::make_shared<ReadAhead>();
        try {
            ReadAheadOf(*archive, targets, std::move(loaded), ahead->payloads);
        } catch (const std::exception&) {
            ahead->payloads.clear();  // the main thread decodes for itself and reports the failure
        }
        // Gives up the worker's share before posting, so the job no longer keeps the archive open
        // once the main thread takes over.
        archive.reset();
        assetdetail::PostToLaterFrame(asked, [finish = std::move(finish), ahead]() mutable { finish(*ahead); });
    });
    return request;
}

void AssetBundle::FinishAsync(const std::vector<std::size_t>& targets, ReadAhead& ahead, AssetBundleRequest& request) {
    // Clears m_readAhead on every way out, exceptions included, because `ahead` belongs to the
    // posted job and dies with it.
    struct Reset {
        ReadAhead*& slot;
        ~Reset() { slot = nullptr; }
    } reset{m_readAhead};
    m_readAhead = &ahead;
    for (std::size_t i : targets) {
        if (!m_archive) break;
        // Failed assets are skipped, so the request can hold fewer assets than targets, and its
        // asset() is the first that succeeded.
        if (auto a = LoadLogged(i)) request.m_assets.push_back(std::move(a));
    }
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(const std::string& name, AssetTypeMask kinds) {
    if (!m_archive)
        Debug::LogError("AssetBundle '" + GetName() + "' has been unloaded; '" + name + "' cannot be loaded from it");
    // On an unloaded bundle Find gives nothing, so the caller still gets a request that completes,
    // with a null asset.
    const auto found = Find(name, kinds);
    return StartAsync(found ? std::vector<std::size_t>{*found} : std::vector<std::size_t>{});
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAllAssetsAsync(AssetTypeMask kinds) {
    std::vector<std::size_t> targets;
    if (m_archive)
        for (std::size_t i = 0; i < m_archive->assets().size(); ++i)
            if (kinds & AssetTypeBit(m_archive->assets()[i].kind)) targets.push_back(i);
    return StartAsync(std::move(targets));
}

// ---- unloading ------------------------------------------------------------------------

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    if (!m_archive) return;
    // Keeps the bundle alive to the end of this call, as the list may hold the last other share.
    auto self = std::static_pointer_cast<AssetBundle>(shared_from_this());
    m_archive.reset();  // first, so that anything this runs finds the bundle unloaded
    auto& list = Loaded();
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    assetdetail::UnregisterScenes(*this);
    // Moved out before anything is destroyed, so code run by the destruction finds an empty cache
    // and not half-destroyed assets.
    auto made = std::move(m_loaded);
    m_loaded.clear();
    m_found.clear();
    for (auto& asset : made) {
        if (!asset) continue;
        // Assets that are neither destroyed nor templates just lose the bundle's share when `made`
        // goes out of scope, and live on only through other holders.
        if (unloadAllLoadedObjects) assetdetail::DestroyAsset(asset);
        else if (dynamic_cast<GameObject*>(asset.get())) Orphans().push_back(std::move(asset));
    }
    Object::DestroyImmediate(self);
}

// Covers a bundle destroyed directly: its assets survive. When Unload started the destruction,
// m_archive is already null and this returns at once.
void AssetBundle::OnObjectDestroy() { Unload(false); }

std::size_t AssetBundle::SweepUnusedAssets() {
    std::size_t total = 0;
    // Dropping an asset lets go of what it holds, which may leave further assets unused.
    for (;;) {
        std::vector<std::shared_ptr<Object>> unused;
        for (const auto& bundle : Loaded())
            for (auto& asset : bundle->m_loaded)
                if (asset && !assetdetail::InUseOutsideCache(asset, 1)) unused.push_back(std::move(asset));
        auto& orphans = Orphans();
        for (auto& asset : orphans)
            if (!assetdetail::InUseOutsideCache(asset, 1)) unused.push_back(std::move(asset));
        // Orphans have no index to keep, so their emptied slots are removed.
        orphans.erase(std::remove(orphans.begin(), orphans.end(), nullptr), orphans.end());
        if (unused.empty()) return total;
        total += unused.size();
        for (auto& asset : unused) assetdetail::DestroyAsset(asset);
    }
}

}  // namespace engine
