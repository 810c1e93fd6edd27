// Sprite lookups of the asset facade. A sprite N of the folder F (L the last part of F) lives in
// a single-sprite bundle F/N, in the folder pack F/L (as a sprite asset or in the pack's sprite
// atlas L), or in the atlas template F!Altas (the template L with a SpritesContainer). The
// fallbacks never loop: a single-sprite lookup reached from a pack lookup does not look in the
// pack again, and the other way round. Every failure ends in null.
#include <algorithm>

#include "AssetsUtils.h"

namespace Orv {

namespace {

// Joined to a folder prefix only to name the template's bundle. The container cache is keyed by
// the bare prefix, without this mark.
constexpr const char* kAtlasMark = AssetBundleLoader::AtlasMark;

// Without a "/" the whole path is the name, and a path ending in "/" gives an empty one, which
// SplitPackPath rejects. A backslash does not count as a separator here.
std::string NamePart(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The text before the last "/"; callers have checked there is one.
std::string Prefix(const std::string& path) { return path.substr(0, path.rfind('/')); }

// Applied to the pack part only, after the split at the last "/": "ui\icons/star" gives the pack
// "ui/icons" and the name "star".
std::string Slashed(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// F/N -> F/L/N; empty for a path with fewer than two separators.
std::string PackLookupPath(const std::string& path) {
    // "ui/icons/star" has two separators and becomes "ui/icons/icons/star", which SplitPackPath
    // cuts into the pack "ui/icons/icons" and the name "star". "icons/star" has one and gives the
    // empty string, which callers take as no pack to try.
    if (std::count(path.begin(), path.end(), '/') < 2) return {};
    const std::string folder = Prefix(path);
    return folder + "/" + NamePart(folder) + "/" + NamePart(path);
}

// Pack F/L and name N -> F/N (N alone when the pack has no "/").
std::string SingleSpritePath(const std::string& pack, const std::string& name) {
    // Undoes PackLookupPath: the pack "ui/icons/icons" with the name "star" gives "ui/icons/star"
    // again.
    const auto slash = pack.rfind('/');
    return slash == std::string::npos ? name : pack.substr(0, slash + 1) + name;
}

// The name and the pack of a pack lookup path; false when the path has no "/" or ends in one.
bool SplitPackPath(const std::string& fileName, std::string& pack, std::string& name) {
    // The outputs count only when this returns true; for a path ending in "/" the name has already
    // been overwritten, with an empty string, when it returns false.
    if (fileName.find('/') == std::string::npos) return false;
    name = NamePart(fileName);
    if (name.empty()) return false;
    pack = Slashed(Prefix(fileName));
    return true;
}

void Answer(const AssetsUtils::SpriteCallback::Ptr& callback, const AssetsUtils::SpritePtr& sprite) {
    if (callback) callback->Invoke(sprite);
}

}  // namespace

// ---- blocking ----

AssetsUtils::SpritePtr AssetsUtils::LoadSprite(const std::string& path) { return LoadSrite(path, true); }

// The sprite's own bundle is tried first, then the folder pack. The pack lookup gets findSprite
// false because its last resort would map the pack path back to this same path, which has just
// failed.
AssetsUtils::SpritePtr AssetsUtils::LoadSrite(const std::string& path, bool findPack) {
    auto sprite = Loader()->Load<engine::Sprite>(path);
    if (sprite || !findPack) return sprite;
    const std::string packPath = PackLookupPath(path);
    return packPath.empty() ? nullptr : LoadSriteFromPack(packPath, false);
}

// Blocks despite the callback: the flag is ignored and the callback has run by the time this
// returns. The 0 is therefore not an id that could be cancelled.
int32_t AssetsUtils::LoadSprite(const std::string& path, SpriteCallback::Ptr callback, bool) {
    Answer(callback, LoadSrite(path, true));
    return 0;
}

AssetsUtils::SpritePtr AssetsUtils::LoadSpriteFromPack(const std::string& fileName) {
    return LoadSriteFromPack(fileName, true);
}

// Tries three places in order: a sprite asset in the pack's bundle, the sprite atlas loaded by the
// pack's path, and, if findSprite is set, the single-sprite bundle. The callback and awaitable
// forms keep the same order, so a change here belongs in all three.
AssetsUtils::SpritePtr AssetsUtils::LoadSriteFromPack(const std::string& fileName, bool findSprite) {
    std::string pack, name;
    if (!SplitPackPath(fileName, pack, name)) return nullptr;
    auto entry = Loader()->LoadLoadedAssetBundle(pack);
    auto sprite = entry->GetAssetObject<engine::Sprite>(name);
    if (!sprite)
        if (auto atlas = LoadSpriteAtlas(pack)) sprite = atlas->GetSprite(name);
    if (!sprite && findSprite) sprite = LoadSrite(SingleSpritePath(pack, name), false);
    return sprite;
}

int32_t AssetsUtils::LoadSpriteFromPack(const std::string& fileName, SpriteCallback::Ptr callback, bool) {
    Answer(callback, LoadSriteFromPack(fileName, true));
    return 0;
}

// ---- atlas templates ----

std::shared_ptr<SpritesContainer> AssetsUtils::TakeContainer(const std::string& prefix, const GameObjectPtr& tmpl) {
    auto instance = Instance();
    // Checked again even though callers have looked already: two asynchronous loads of one
    // template can both be under way, and the second to finish must get the first one's container
    // instead of setting it up and registering a release callback twice.
    if (auto it = instance->m_sc.find(prefix); it != instance->m_sc.end()) return it->second;
    auto container = tmpl ? tmpl->GetComponent<SpritesContainer>() : nullptr;
    // Nothing is cached for a template without a container, so the next lookup under this prefix
    // loads the template again.
    if (!container) return nullptr;
    if (auto entry = Loader()->GetLoadedAssetBundle(prefix + kAtlasMark)) {
        container->SetLoadedAssetBundle(entry);
        // Held weakly: the container holds the entry, the entry holds this callback.
        std::weak_ptr<SpritesContainer> weak = container;
        // When the bundle entry is released, the container is emptied and its cache slot dropped,
        // so a later lookup loads the template afresh. The instance pointer is tested directly
        // because Instance() would create a new facade if the old one were gone.
        entry->AddReleaseCallback([weak, prefix](const std::shared_ptr<LoadedAssetBundle>&) {
            if (auto c = weak.lock()) c->Clear();
            if (engine::IsAlive(s_instance)) s_instance->m_sc.erase(prefix);
        });
    }
    // Setup comes after the entry is handed over and before caching, so whoever finds the
    // container in the map gets one that is already set up.
    container->Setup();
    instance->m_sc[prefix] = container;
    return container;
}

// For "ui/icons/star" the prefix is "ui/icons" and the name "star". A cached container gives the
// final answer, even if it has no such sprite; neither the pack nor a single-sprite bundle is
// tried.
AssetsUtils::SpritePtr AssetsUtils::LoadSpriteFromAltas(const std::string& fileName) {
    if (fileName.find('/') == std::string::npos) return nullptr;
    const std::string name = NamePart(fileName), prefix = Prefix(fileName);
    auto instance = Instance();
    if (auto it = instance->m_sc.find(prefix); it != instance->m_sc.end()) return it->second->GetSpriteByName(name);
    auto tmpl = Loader()->Load<engine::GameObject>(prefix + kAtlasMark);
    if (!tmpl) return nullptr;
    auto container = TakeContainer(prefix, tmpl);
    return container ? container->GetSpriteByName(name) : nullptr;
}

int32_t AssetsUtils::LoadSpriteFromAltasAsync(const std::string& fileName, SpriteCallback::Ptr callback) {
    if (fileName.find('/') == std::string::npos) {
        Answer(callback, nullptr);
        return 0;
    }
    const std::string name = NamePart(fileName), prefix = Prefix(fileName);
    auto instance = Instance();
    if (auto it = instance->m_sc.find(prefix); it != instance->m_sc.end()) {
        Answer(callback, it->second->GetSpriteByName(name));
        return 0;
    }
    // The name and prefix are captured by value because the load can finish after this call has
    // returned and its locals are gone.
    auto completion = AssetBundleLoader::LoadAssetAysncFinished::FromFunction(
        [callback, name, prefix](std::shared_ptr<engine::Object> asset) {
            auto tmpl = std::dynamic_pointer_cast<engine::GameObject>(asset);
            auto container = tmpl ? TakeContainer(prefix, tmpl) : nullptr;
            Answer(callback, container ? container->GetSpriteByName(name) : nullptr);
        });
    return Loader()->LoadAsync<engine::GameObject>(prefix + kAtlasMark, std::move(completion), false);
}

// ---- callback forms ----

int32_t AssetsUtils::LoadSpriteAsync(const std::string& path, SpriteCallback::Ptr callback) {
    return LoadSriteAsync(path, std::move(callback), true, false);
}

// The returned id belongs to the first load only. If the lookup moves on to the pack, that step's
// return value is dropped and the same callback is answered from there.
int32_t AssetsUtils::LoadSriteAsync(const std::string& path, SpriteCallback::Ptr callback, bool findPack, bool withAsync) {
    auto completion = AssetBundleLoader::LoadAssetAysncFinished::FromFunction(
        [path, callback, findPack](std::shared_ptr<engine::Object> asset) {
            // The test is on the untyped asset, so the pack is tried only when nothing arrived; an
            // asset that is not a sprite ends in a null answer.
            const std::string packPath = findPack && !asset ? PackLookupPath(path) : std::string();
            if (!packPath.empty()) LoadSriteFromPackAsync(packPath, callback, false, false);
            else Answer(callback, std::dynamic_pointer_cast<engine::Sprite>(asset));
        });
    return Loader()->LoadAsync<engine::Sprite>(path, std::move(completion), withAsync);
}

int32_t AssetsUtils::LoadSpriteFromPackAsync(const std::string& fileName, SpriteCallback::Ptr callBack, bool) {
    return LoadSriteFromPackAsync(fileName, std::move(callBack), true, false);
}

// The steps are built back to front, since the bundle step must capture the atlas step it may hand
// over to. The callback is answered by whichever step ends the search. The return is 0 on every
// path, even when the answer is still to come.
int32_t AssetsUtils::LoadSriteFromPackAsync(const std::string& fileName, SpriteCallback::Ptr callBack, bool findSprite,
                                            bool) {
    std::string pack, name;
    if (!SplitPackPath(fileName, pack, name)) {
        Answer(callBack, nullptr);
        return 0;
    }
    auto step3 = Callback<engine::SpriteAtlas>::FromFunction(
        [pack, name, callBack, findSprite](std::shared_ptr<engine::SpriteAtlas> atlas) {
            auto sprite = atlas ? atlas->GetSprite(name) : nullptr;
            if (!sprite && findSprite) LoadSriteAsync(SingleSpritePath(pack, name), callBack, false, false);
            else Answer(callBack, sprite);
        });
    auto step2 = AssetBundleLoader::LoadAssetBundleAsyncFinished::FromFunction(
        [pack, name, callBack, step3](std::shared_ptr<LoadedAssetBundle> entry) {
            if (auto sprite = entry->GetAssetObject<engine::Sprite>(name)) Answer(callBack, sprite);
            else LoadSpriteAtlasAsync(pack, step3, false);
        });
    // The routine runs on the facade's instance, and the bundle step is called once the pack's
    // entry has been obtained.
    StartRoutine(Loader()->LoadLoadedAssetBundleAsync(pack, std::move(step2)));
    return 0;
}

// ---- awaitable forms ----

engine::Coroutine AssetsUtils::SpriteTaskRoutine(std::string path, bool findPack, bool withAsync,
                                                 tasks::Promise<SpritePtr> promise) {
    // The path is a by-value parameter because the routine can outlive the caller's string. Here
    // and below, a task that is already complete is read without yielding, so a known answer costs
    // no wait.
    TaskOf<engine::Sprite> own = Loader()->LoadAsync<engine::Sprite>(path, withAsync);
    if (!own.IsCompleted()) {
        engine::Yield wait = own.Wait();
        co_yield wait;
    }
    SpritePtr sprite = own.Result();
    const std::string packPath = findPack && !sprite ? PackLookupPath(path) : std::string();
    if (!packPath.empty()) {
        // findSprite is false because the single-sprite bundle has just been tried, and the pack
        // search would otherwise come back to it.
        TaskOf<engine::Sprite> pack = LoadSpriteFromPackAsync(packPath, false, false);
        if (!pack.IsCompleted()) {
            engine::Yield wait = pack.Wait();
            co_yield wait;
        }
        sprite = pack.Result();
    }
    // Reached whether or not a sprite was found: a failed lookup must still complete the promise
    // with null, or whoever awaits the task would wait forever.
    promise.SetResult(sprite);
}

AssetsUtils::TaskOf<engine::Sprite> AssetsUtils::LoadSpriteAsync(const std::string& path, bool findPack, bool withAsync) {
    // The routine gets a copy of the promise and completes the task through it; the caller is
    // handed the task that Run returns.
    tasks::Promise<SpritePtr> promise;
    return tasks::Run(std::static_pointer_cast<engine::Behaviour>(Instance()), promise,
                      SpriteTaskRoutine(path, findPack, withAsync, promise));
}

engine::Coroutine AssetsUtils::PackTaskRoutine(std::string fileName, bool findSprite, bool withAsync,
                                               tasks::Promise<SpritePtr> promise) {
    std::string pack, name;
    if (!SplitPackPath(fileName, pack, name)) {
        // A malformed path completes the promise too, before leaving early, so the awaiting side
        // gets null instead of hanging.
        promise.SetResult(nullptr);
        co_return;
    }
    tasks::Task<std::shared_ptr<LoadedAssetBundle>> loaded = Loader()->LoadLoadedAssetBundleAsync(pack);
    if (!loaded.IsCompleted()) {
        engine::Yield wait = loaded.Wait();
        co_yield wait;
    }
    // Kept as a local so that the routine shares ownership of the entry across the later yields.
    const std::shared_ptr<LoadedAssetBundle> entry = loaded.Result();
    SpritePtr sprite;
    // The flag decides only how the sprite is read out of the loaded bundle; the atlas and
    // single-sprite fallbacks below are always asked with false.
    if (withAsync) {
        TaskOf<engine::Sprite> read = entry->GetAssetObjectAsync<engine::Sprite>(name);
        if (!read.IsCompleted()) {
            engine::Yield wait = read.Wait();
            co_yield wait;
        }
        sprite = read.Result();
    } else {
        sprite = entry->GetAssetObject<engine::Sprite>(name);
    }
    if (!sprite) {
        TaskOf<engine::SpriteAtlas> atlas = LoadSpriteAtlasAsync(pack, false);
        if (!atlas.IsCompleted()) {
            engine::Yield wait = atlas.Wait();
            co_yield wait;
        }
        if (atlas.Result()) sprite = atlas.Result()->GetSprite(name);
    }
    // The last resort passes findPack as false, so this search cannot be started again from the
    // single-sprite side.
    if (!sprite && findSprite) {
        TaskOf<engine::Sprite> single = LoadSpriteAsync(SingleSpritePath(pack, name), false, false);
        if (!single.IsCompleted()) {
            engine::Yield wait = single.Wait();
            co_yield wait;
        }
        sprite = single.Result();
    }
    promise.SetResult(sprite);
}

AssetsUtils::TaskOf<engine::Sprite> AssetsUtils::LoadSpriteFromPackAsync(const std::string& fileName, bool findSprite,
                                                                          bool withAsync) {
    tasks::Promise<SpritePtr> promise;
    return tasks::Run(std::static_pointer_cast<engine::Behaviour>(Instance()), promise,
                      PackTaskRoutine(fileName, findSprite, withAsync, promise));
}

}  // namespace Orv
