// Orv.AssetsUtils as scripts see it. Omitted flags are true for withPool and false for
// withAsync; where a callback competes with a boolean at one position only nil or a callback
// object made with the type's constructor passes (a plain function matches no form). The
// awaitable forms hand scripts the pending task as an opaque value; Loader and m_sc are opaque
// too (m_sc takes back what it gave, or nil to empty the cache).
#include <cstdint>
#include <new>

#include "assets/AssetsUtils.h"
#include "lua/Bind.h"
#include "lua/Opaque.h"
#include "scripting/DelegateFactory.h"
#include "scripting/Wraps.h"

using Orv::AssetsUtils;

namespace {

using GameObjectPtr = AssetsUtils::GameObjectPtr;
using TransformPtr = std::shared_ptr<engine::Transform>;
// T sits in a nested type, so it cannot be deduced from an argument; users of Cb have to name it.
template <class T>
using Cb = typename AssetsUtils::Callback<T>::Ptr;

using CacheValue = lua::Opaque<AssetsUtils::ContainerCache>;

}  // namespace

namespace lua {

// A pending task reaches scripts as an opaque value: awaitable by the engine, nothing to call.
template <class T>
struct OpaqueName<tasks::detail::State<T>> {
    // One name serves every T, so a sprite task and a game object task look the same to scripts by
    // name.
    static std::string Get() { return "Task"; }
};
template <>
struct OpaqueName<AssetsUtils::ContainerCache> {
    static std::string Get() { return "AtlasContainerCache"; }
};
template <>
struct OpaqueName<Orv::AssetBundleLoader> {
    static std::string Get() { return "AssetBundleLoader"; }
};

// Only Push is defined: tasks travel from C++ to scripts, and this specialization offers no way to
// read one back.
template <class T>
struct Traits<tasks::Task<T>> {
    static void Push(lua_State* L, const tasks::Task<T>& task) {
        // A task without state becomes nil, so a script can get nil where it expects a task.
        if (!task.valid()) return lua_pushnil(L);
        // The cast shares the handle's reference count, so the pushed pointer co-owns the state.
        // It is unchecked: the handle must really point to the State of this T.
        PushOpaque(L, std::static_pointer_cast<tasks::detail::State<T>>(task.Handle()));
    }
};

}  // namespace lua

namespace {

// ---- variables ----

CacheValue GetCache(AssetsUtils& self) {
    // The aliasing constructor yields a pointer to the member that owns the whole AssetsUtils. A
    // script holding the cache thus keeps the object alive and sees the live m_sc, not a copy.
    return {std::shared_ptr<AssetsUtils::ContainerCache>(self.shared_from_this(), &self.m_sc)};
}
// Nil clears the cache, the object's own cache changes nothing, and the cache of another instance
// is copied in. The test for the own cache makes a script's write-back of what it just read a
// no-op.
void SetCache(AssetsUtils& self, const CacheValue& v) {
    if (!v.ptr) self.m_sc.clear();
    else if (v.ptr.get() != &self.m_sc) self.m_sc = *v.ptr;
}

lua::Opaque<Orv::AssetBundleLoader> GetLoader() {
    // The owner here is the shared instance, not the loader: the value keeps the instance
    // referenced while pointing at what Loader returns.
    return {std::shared_ptr<Orv::AssetBundleLoader>(AssetsUtils::Instance(), AssetsUtils::Loader())};
}

// ---- Init ----

void InitNone(AssetsUtils& self) { self.Init(nullptr); }
// The object comes in as an explicit first parameter because this is a free function; Register
// therefore binds the Init pair with ExtensionOverloads, unlike the wrappers below that have no
// self.
void InitWith(AssetsUtils& self, Std::Action0::Ptr callBack) { self.Init(std::move(callBack)); }

// ---- scene objects ----

GameObjectPtr New0() { return AssetsUtils::NewGameObject(true); }
// The wrappers have names of their own because an overloaded name cannot be passed as a template
// argument without a cast, and a function pointer drops default arguments. Each short form fills
// in the omitted flags itself, so one script form corresponds to one wrapper.
GameObjectPtr NewFlag(bool withPool) { return AssetsUtils::NewGameObject(withPool); }
GameObjectPtr NewName(const std::string& name) { return AssetsUtils::NewGameObject(name, true); }
GameObjectPtr NewTmpl(GameObjectPtr t) { return AssetsUtils::NewGameObject(t, true); }
GameObjectPtr NewNameFlag(const std::string& name, bool withPool) { return AssetsUtils::NewGameObject(name, withPool); }
GameObjectPtr NewTmplFlag(GameObjectPtr t, bool withPool) { return AssetsUtils::NewGameObject(t, withPool); }
GameObjectPtr NewAt(GameObjectPtr t, engine::Vector3 p, engine::Quaternion q) {
    return AssetsUtils::NewGameObject(t, p, q, true);
}
GameObjectPtr NewAtFlag(GameObjectPtr t, engine::Vector3 p, engine::Quaternion q, bool withPool) {
    return AssetsUtils::NewGameObject(t, p, q, withPool);
}
GameObjectPtr NewAtUnder(GameObjectPtr t, engine::Vector3 p, engine::Quaternion q, TransformPtr parent) {
    return AssetsUtils::NewGameObject(t, p, q, parent, true);
}
GameObjectPtr NewAtUnderFlag(GameObjectPtr t, engine::Vector3 p, engine::Quaternion q, TransformPtr parent, bool withPool) {
    return AssetsUtils::NewGameObject(t, p, q, parent, withPool);
}
// What follows the name is collected as strings: NewGameObject("Hud", "A", "B") gives the name Hud
// and the list A, B. This form has no pool flag.
GameObjectPtr NewWithComponents(const std::string& name, lua::Rest<std::string> components) {
    return AssetsUtils::NewGameObject(name, components.values);
}
GameObjectPtr NewWithPool(const std::string& name, lua::Rest<std::string> components) {
    return AssetsUtils::NewGameObjectWithPool(name, components.values);
}
GameObjectPtr WithParent(GameObjectPtr t, TransformPtr parent) { return AssetsUtils::NewGameObjectWithParent(t, parent, true); }
GameObjectPtr WithParentFlag(GameObjectPtr t, TransformPtr parent, bool withPool) {
    return AssetsUtils::NewGameObjectWithParent(t, parent, withPool);
}
// The third argument changes meaning with the count: in (t, parent, false) it is withPool, in (t,
// parent, false, true) it is worldPositionStays and withPool moves to fourth place.
GameObjectPtr WithParentStays(GameObjectPtr t, TransformPtr parent, bool worldPositionStays, bool withPool) {
    return AssetsUtils::NewGameObjectWithParent(t, parent, worldPositionStays, withPool);
}
std::vector<GameObjectPtr> Objects(int32_t count) { return AssetsUtils::NewGameObjects(count, true); }
std::vector<GameObjectPtr> ObjectsFlag(int32_t count, bool withPool) { return AssetsUtils::NewGameObjects(count, withPool); }

void Destroy1(GameObjectPtr go) { AssetsUtils::Destroy(go, true); }
void DestroyFlag(GameObjectPtr go, bool withPool) { AssetsUtils::Destroy(go, withPool); }
// The second argument is a delay when it is a number and withPool when it is a boolean:
// Destroy(go, 2) passes t = 2 with withPool true, Destroy(go, false) passes no delay.
void DestroyAfter(GameObjectPtr go, float t) { AssetsUtils::Destroy(go, t, true); }
void DestroyAfterFlag(GameObjectPtr go, float t, bool withPool) { AssetsUtils::Destroy(go, t, withPool); }
void DestroyNow(GameObjectPtr go) { AssetsUtils::DestroyImmediate(go, true); }
void DestroyNowFlag(GameObjectPtr go, bool withPool) { AssetsUtils::DestroyImmediate(go, withPool); }
// With three arguments the second becomes allowDestroyingAssets; with two it is withPool.
void DestroyNowAssets(GameObjectPtr go, bool allowDestroyingAssets, bool withPool) {
    AssetsUtils::DestroyImmediate(go, allowDestroyingAssets, withPool);
}

// ---- blocking loads with a callback ----

GameObjectPtr Load1(const std::string& path) { return AssetsUtils::Load(path); }
// The return type depends on the form: the path alone returns the object, a callback form returns
// the integer from AssetsUtils::Load. The same split holds for the skeleton, sprite and pack
// wrappers below.
int32_t LoadCb(const std::string& path, Cb<engine::GameObject> cb) { return AssetsUtils::Load(path, std::move(cb), false); }
int32_t LoadCbFlag(const std::string& path, Cb<engine::GameObject> cb, bool withAsync) {
    return AssetsUtils::Load(path, std::move(cb), withAsync);
}
std::shared_ptr<engine::SkeletonDataAsset> Skeleton1(const std::string& path) { return AssetsUtils::LoadSpineSkeletonData(path); }
int32_t SkeletonCb(const std::string& path, Cb<engine::SkeletonDataAsset> cb) {
    return AssetsUtils::LoadSpineSkeletonData(path, std::move(cb), false);
}
int32_t SkeletonCbFlag(const std::string& path, Cb<engine::SkeletonDataAsset> cb, bool withAsync) {
    return AssetsUtils::LoadSpineSkeletonData(path, std::move(cb), withAsync);
}
AssetsUtils::SpritePtr Sprite1(const std::string& path) { return AssetsUtils::LoadSprite(path); }
int32_t SpriteCb(const std::string& path, Cb<engine::Sprite> cb) { return AssetsUtils::LoadSprite(path, std::move(cb), false); }
int32_t SpriteCbFlag(const std::string& path, Cb<engine::Sprite> cb, bool withAsync) {
    return AssetsUtils::LoadSprite(path, std::move(cb), withAsync);
}
AssetsUtils::SpritePtr Pack1(const std::string& fileName) { return AssetsUtils::LoadSpriteFromPack(fileName); }
int32_t PackCb(const std::string& fileName, Cb<engine::Sprite> cb) {
    return AssetsUtils::LoadSpriteFromPack(fileName, std::move(cb), false);
}
int32_t PackCbFlag(const std::string& fileName, Cb<engine::Sprite> cb, bool withAsync) {
    return AssetsUtils::LoadSpriteFromPack(fileName, std::move(cb), withAsync);
}
AssetsUtils::SpritePtr SritePack1(const std::string& fileName) { return AssetsUtils::LoadSriteFromPack(fileName, true); }

// ---- pack lookups, callback and awaitable ----

AssetsUtils::TaskOf<engine::Sprite> PackAsync1(const std::string& fileName) {
    return AssetsUtils::LoadSpriteFromPackAsync(fileName, true, false);
}
AssetsUtils::TaskOf<engine::Sprite> PackAsyncFind(const std::string& fileName, bool findSprite) {
    return AssetsUtils::LoadSpriteFromPackAsync(fileName, findSprite, false);
}
// Shares its argument count with PackAsyncFind: a boolean in second place leads to the task, a
// callback to the integer. The three-argument forms split the same way, with withAsync third in
// both.
int32_t PackAsyncCb(const std::string& fileName, Cb<engine::Sprite> cb) {
    return AssetsUtils::LoadSpriteFromPackAsync(fileName, std::move(cb), false);
}
AssetsUtils::TaskOf<engine::Sprite> PackAsyncFindFlag(const std::string& fileName, bool findSprite, bool withAsync) {
    return AssetsUtils::LoadSpriteFromPackAsync(fileName, findSprite, withAsync);
}
int32_t PackAsyncCbFlag(const std::string& fileName, Cb<engine::Sprite> cb, bool withAsync) {
    return AssetsUtils::LoadSpriteFromPackAsync(fileName, std::move(cb), withAsync);
}

// ---- the typed callback and awaitable loads: path; path, withAsync; path, cb; path, cb, withAsync ----

template <class T>
AssetsUtils::TaskOf<T> Awaited(const std::string& path, bool withAsync) {
    // The awaitable loads call the loader directly, while TypedCb and TypedCbFlag go through
    // AssetsUtils::LoadTypedAsync.
    return Orv::AssetsUtils::Loader()->LoadAsync<T>(path, withAsync);
}

template <class T>
AssetsUtils::TaskOf<T> Await1(const std::string& path) {
    return Awaited<T>(path, false);
}
template <class T>
AssetsUtils::TaskOf<T> AwaitFlag(const std::string& path, bool withAsync) {
    return Awaited<T>(path, withAsync);
}
template <class T>
int32_t TypedCb(const std::string& path, Cb<T> cb) {
    return AssetsUtils::LoadTypedAsync<T>(path, std::move(cb), false);
}
template <class T>
int32_t TypedCbFlag(const std::string& path, Cb<T> cb, bool withAsync) {
    return AssetsUtils::LoadTypedAsync<T>(path, std::move(cb), withAsync);
}
// One instantiation gives an asset type all four forms: for engine::Material they are (path),
// (path, true), (path, cb) and (path, cb, true). The first two return a task, the last two an
// integer. A further asset type needs one more RegFunction line naming it.
template <class T>
inline constexpr lua::BoundFunction kTypedLoad = lua::Overloads<&Await1<T>, &AwaitFlag<T>, &TypedCb<T>, &TypedCbFlag<T>>;

// Scenes have no withAsync in either form, so they do not fit kTypedLoad and have a pair of their
// own.
AssetsUtils::TaskOf<engine::Object> Scene1(const std::string& path) { return AssetsUtils::LoadSceneAsync(path); }
int32_t SceneCb(const std::string& path, Cb<engine::Object> cb) { return AssetsUtils::LoadSceneAsync(path, std::move(cb)); }

}  // namespace

// Binds the wrappers and the class's own functions under their script names. Entries go between
// BeginClass and EndClass. The strings are what scripts call, so spellings such as CancelAysnc or
// LoadSpriteFromAltas must stay as long as scripts use them.
void Orv_AssetsUtilsWrap::Register(lua::Registrar& r) {
    using A = AssetsUtils;
    r.BeginClass<A, engine::Behaviour>("AssetsUtils");
    r.RegFunction("Init", lua::ExtensionOverloads<&InitNone, &InitWith>);
    // Argument types tell forms of equal length apart: (t, p, q, false) fits NewAtFlag and (t, p,
    // q, parent) fits NewAtUnder.
    r.RegFunction("NewGameObject",
                  lua::Overloads<&New0, &NewFlag, &NewName, &NewTmpl, &NewNameFlag, &NewTmplFlag, &NewAt, &NewAtFlag,
                                 &NewAtUnder, &NewAtUnderFlag, &NewWithComponents>);
    r.RegFunction("NewGameObjectWithPool", lua::Function<&NewWithPool>);
    r.RegFunction("NewGameObjectWithParent", lua::Overloads<&WithParent, &WithParentFlag, &WithParentStays>);
    r.RegFunction("NewGameObjects", lua::Overloads<&Objects, &ObjectsFlag>);
    r.RegFunction("Destroy", lua::Overloads<&Destroy1, &DestroyFlag, &DestroyAfter, &DestroyAfterFlag>);
    r.RegFunction("DestroyImmediate", lua::Overloads<&DestroyNow, &DestroyNowFlag, &DestroyNowAssets>);
    // A function bound by its class name without a wrapper must have a single overload, and a
    // default argument declared in the class does not reach scripts through the pointer.
    r.RegFunction("SetLayerName", lua::Function<&A::SetLayerName>);
    r.RegFunction("Load", lua::Overloads<&Load1, &LoadCb, &LoadCbFlag>);
    r.RegFunction("LoadTexture2D", lua::Function<&A::LoadTexture2D>);
    r.RegFunction("LoadTextAsset", lua::Function<&A::LoadTextAsset>);
    r.RegFunction("LoadMaterial", lua::Function<&A::LoadMaterial>);
    r.RegFunction("LoadBindingAssets", lua::Function<&A::LoadBindingAssets>);
    r.RegFunction("LoadPlayableAsset", lua::Function<&A::LoadPlayableAsset>);
    r.RegFunction("LoadObjectAsset", lua::Function<&A::LoadObjectAsset>);
    r.RegFunction("LoadSpineSkeletonData", lua::Overloads<&Skeleton1, &SkeletonCb, &SkeletonCbFlag>);
    r.RegFunction("LoadSpriteFromPack", lua::Overloads<&Pack1, &PackCb, &PackCbFlag>);
    r.RegFunction("LoadSriteFromPack", lua::Overloads<&SritePack1, &A::LoadSriteFromPack>);
    r.RegFunction("LoadSprite", lua::Overloads<&Sprite1, &SpriteCb, &SpriteCbFlag>);
    r.RegFunction("LoadSpriteFromAltas", lua::Function<&A::LoadSpriteFromAltas>);
    r.RegFunction("LoadAudioClip", lua::Function<&A::LoadAudioClip>);
    r.RegFunction("LoadVideoClip", lua::Function<&A::LoadVideoClip>);
    r.RegFunction("LoadSpriteAtlas", lua::Function<&A::LoadSpriteAtlas>);
    r.RegFunction("LoadSpriteFromAltasAsync", lua::Function<&A::LoadSpriteFromAltasAsync>);
    r.RegFunction("LoadSpriteFromPackAsync",
                  lua::Overloads<&PackAsync1, &PackAsyncFind, &PackAsyncCb, &PackAsyncFindFlag, &PackAsyncCbFlag>);
    r.RegFunction("LoadAsync", kTypedLoad<engine::GameObject>);
    r.RegFunction("LoadMaterialAsync", kTypedLoad<engine::Material>);
    r.RegFunction("LoadTexture2DAsync", kTypedLoad<engine::Texture2D>);
    r.RegFunction("LoadSceneAsync", lua::Overloads<&Scene1, &SceneCb>);
    r.RegFunction("LoadSpriteAtlasAsync", kTypedLoad<engine::SpriteAtlas>);
    r.RegFunction("LoadSpineSkeletonDataAsync", kTypedLoad<engine::SkeletonDataAsset>);
    r.RegFunction("LoadAudioClipAsync", kTypedLoad<engine::AudioClip>);
    r.RegFunction("LoadVideoClipAsync", kTypedLoad<engine::VideoClip>);
    r.RegFunction("LoadTexture2DByStream", lua::Function<&A::LoadTexture2DByStream>);
    r.RegFunction("FileToSprite", lua::Function<&A::FileToSprite>);
    r.RegFunction("Texture2DToSprite", lua::Function<&A::Texture2DToSprite>);
    r.RegFunction("UnloadAll", lua::Function<&A::UnloadAll>);
    r.RegFunction("InitManifest", lua::Function<&A::InitManifest>);
    r.RegFunction("CancelAysnc", lua::Function<&A::CancelAysnc>);
    r.RegFunction("AltasPath", lua::Function<&A::AltasPath>);
    // m_sc is the one variable here with a setter; Instance and Loader pass nullptr in its place.
    r.RegVar("m_sc", lua::Getter<&GetCache>, lua::Setter<&SetCache>);
    r.RegVar("Instance", lua::Getter<&A::Instance>, nullptr);
    r.RegVar("Loader", lua::Getter<&GetLoader>, nullptr);
    r.EndClass();
}
