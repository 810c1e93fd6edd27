/*
 * Gives the rest of the program one static entry point for loading assets and for making and
 * destroying scene objects. Calls that load reach the AssetBundleLoader through Loader(), which
 * finds the live component or creates it; the loader itself comes into being in Awake, so no load
 * can run before that. Scene object calls choose by a flag between PoolManager and the engine, and
 * a pooled release that is refused falls back to real destruction. The sprite helpers at the end
 * build textures straight from bytes and do not touch the loader.
 */
#include "AssetsUtils.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "app/Manager.h"
#include "app/PoolManager.h"
#include "files/Base64.h"
#include "assets/UnloadUnusedAssets.h"
#include "engine/LayerMask.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ObjectTemplate.h"

namespace Orv {

// Written by Awake and, as a fallback, by Instance(). The strong reference can outlast the
// component's life in the scene, so readers ask IsAlive instead of comparing with null.
std::shared_ptr<AssetsUtils> AssetsUtils::s_instance;

// ---- the instance ----

std::shared_ptr<AssetsUtils> AssetsUtils::Instance() {
    if (engine::IsAlive(s_instance)) return s_instance;
    auto go = engine::GameObject::Create("AssetsUtils");
    auto made = go->AddComponent<AssetsUtils>();  // its wake records it
    // Covers a wake that has not run by now. The instance is then known but has no loader yet, and
    // Loader() reports that by throwing.
    if (!engine::IsAlive(s_instance)) s_instance = made;
    go->AddComponent<UnloadUnusedAssets>();
    go->transform()->SetParent(FindOrCreateRootObject()->transform(), true);
    return s_instance;
}

// The component owns the loader, while the loader takes its host as a weak_ptr, so the two do not
// keep each other alive. The last component to wake becomes the instance and starts with a loader,
// and so a cache, of its own.
void AssetsUtils::Awake() {
    SpritesContainer::RegisterComponentType();
    s_instance = std::static_pointer_cast<AssetsUtils>(shared_from_this());
    m_loader = std::make_unique<AssetBundleLoader>(std::static_pointer_cast<engine::Behaviour>(shared_from_this()));
}

// Never returns null: it creates the facade when none is alive and throws when the facade has no
// loader. The raw pointer taken from Instance()'s temporary stays valid because s_instance holds a
// reference too. The loader belongs to the component, so callers use the result at once and do not
// store it.
AssetBundleLoader* AssetsUtils::Loader() {
    AssetsUtils* instance = engine::IsAlive(s_instance) ? s_instance.get() : Instance().get();
    if (!instance->m_loader) throw std::logic_error("the asset facade has not woken yet");
    return instance->m_loader.get();
}

// Needs only the component, not its loader, so it does not go through Loader() and its check.
void AssetsUtils::StartRoutine(engine::Coroutine&& routine) { Instance()->StartCoroutine(std::move(routine)); }

// ---- manifest, cancel, unload ----

void AssetsUtils::Init(Std::Action0::Ptr) {
    // Works on this component's own loader and quietly does nothing before Awake, where the static
    // InitManifest would create the facade or throw.
    if (m_loader) m_loader->InitManifest();
}

void AssetsUtils::InitManifest() { Loader()->InitManifest(); }

void AssetsUtils::UnloadAll() {
    Instance()->m_sc.clear();
    Loader()->UnloadAll();
}

// Takes ids from the callback forms, which count from 1. The 0 returned by the blocking callback
// overloads names no load, and the awaitable forms hand out no id to cancel.
void AssetsUtils::CancelAysnc(int32_t asyncId) { Loader()->CancelAsync(asyncId); }

// Replaces the last path part and its separator with the atlas mark. For "UI/Panels/Shop" the last
// separator is at index 9, so "UI/Panels" is kept and the result is "UI/Panels!Altas". A path
// without a separator, such as "Shop", gives just "!Altas". Both slash kinds count as separators.
std::string AssetsUtils::AltasPath(const std::string& path) {
    const auto separator = path.find_last_of("/\\");
    return (separator == std::string::npos ? std::string() : path.substr(0, separator)) + AssetBundleLoader::AtlasMark;
}

// ---- typed loads ----

AssetsUtils::GameObjectPtr AssetsUtils::Load(const std::string& path) { return Loader()->Load<engine::GameObject>(path); }

// Blocks despite the callback: the asset is loaded and handed over before the call returns, null
// included. The result 0 is not an async id, and the unnamed flag has no effect.
int32_t AssetsUtils::Load(const std::string& path, Callback<engine::GameObject>::Ptr callback, bool) {
    auto asset = Load(path);
    if (callback) callback->Invoke(asset);
    return 0;
}

int32_t AssetsUtils::LoadAsync(const std::string& path, AssetBundleLoader::LoadAssetAysncFinished::Ptr callback,
                               bool withAsync) {
    // The callback already has the loader's own type and goes through unwrapped. With withAsync
    // false and a remembered asset, it runs before the id is returned, so callers must not rely on
    // having the id inside it.
    return Loader()->LoadAsync<engine::GameObject>(path, std::move(callback), withAsync);
}

AssetsUtils::TaskOf<engine::GameObject> AssetsUtils::LoadAsync(const std::string& path, bool withAsync) {
    // The loader reads the asset untyped and narrows it with a checked cast, so an asset of
    // another type arrives as null.
    return Loader()->LoadAsync<engine::GameObject>(path, withAsync);
}

std::shared_ptr<engine::Texture2D> AssetsUtils::LoadTexture2D(const std::string& path) {
    return Loader()->Load<engine::Texture2D>(path);
}
int32_t AssetsUtils::LoadTexture2DAsync(const std::string& path, Callback<engine::Texture2D>::Ptr callback, bool withAsync) {
    // The loader's callbacks take a plain engine::Object, so a callback for one asset type goes
    // through LoadTypedAsync instead of straight to the loader. The other typed callback loads do
    // the same.
    return LoadTypedAsync<engine::Texture2D>(path, std::move(callback), withAsync);
}
AssetsUtils::TaskOf<engine::Texture2D> AssetsUtils::LoadTexture2DAsync(const std::string& path, bool withAsync) {
    return Loader()->LoadAsync<engine::Texture2D>(path, withAsync);
}

std::shared_ptr<engine::Material> AssetsUtils::LoadMaterial(const std::string& path) {
    return Loader()->Load<engine::Material>(path);
}
int32_t AssetsUtils::LoadMaterialAsync(const std::string& path, Callback<engine::Material>::Ptr callback, bool withAsync) {
    return LoadTypedAsync<engine::Material>(path, std::move(callback), withAsync);
}
AssetsUtils::TaskOf<engine::Material> AssetsUtils::LoadMaterialAsync(const std::string& path, bool withAsync) {
    return Loader()->LoadAsync<engine::Material>(path, withAsync);
}

std::shared_ptr<engine::SpriteAtlas> AssetsUtils::LoadSpriteAtlas(const std::string& path) {
    return Loader()->Load<engine::SpriteAtlas>(path);
}
int32_t AssetsUtils::LoadSpriteAtlasAsync(const std::string& path, Callback<engine::SpriteAtlas>::Ptr callback,
                                          bool withAsync) {
    return LoadTypedAsync<engine::SpriteAtlas>(path, std::move(callback), withAsync);
}
AssetsUtils::TaskOf<engine::SpriteAtlas> AssetsUtils::LoadSpriteAtlasAsync(const std::string& path, bool withAsync) {
    return Loader()->LoadAsync<engine::SpriteAtlas>(path, withAsync);
}

std::shared_ptr<engine::SkeletonDataAsset> AssetsUtils::LoadSpineSkeletonData(const std::string& path) {
    return Loader()->Load<engine::SkeletonDataAsset>(path);
}
// Shares its name with the blocking load and blocks as well: the callback runs before the return,
// and 0 is not a cancellable id. LoadSpineSkeletonDataAsync is the form that may finish later.
int32_t AssetsUtils::LoadSpineSkeletonData(const std::string& path, Callback<engine::SkeletonDataAsset>::Ptr callBack,
                                           bool) {
    auto asset = LoadSpineSkeletonData(path);
    if (callBack) callBack->Invoke(asset);
    return 0;
}
int32_t AssetsUtils::LoadSpineSkeletonDataAsync(const std::string& path, Callback<engine::SkeletonDataAsset>::Ptr callBack,
                                                bool withAsync) {
    return LoadTypedAsync<engine::SkeletonDataAsset>(path, std::move(callBack), withAsync);
}
AssetsUtils::TaskOf<engine::SkeletonDataAsset> AssetsUtils::LoadSpineSkeletonDataAsync(const std::string& path,
                                                                                       bool withAsync) {
    return Loader()->LoadAsync<engine::SkeletonDataAsset>(path, withAsync);
}

std::shared_ptr<engine::AudioClip> AssetsUtils::LoadAudioClip(const std::string& path) {
    return Loader()->Load<engine::AudioClip>(path);
}
int32_t AssetsUtils::LoadAudioClipAsync(const std::string& path, Callback<engine::AudioClip>::Ptr callback, bool withAsync) {
    return LoadTypedAsync<engine::AudioClip>(path, std::move(callback), withAsync);
}
AssetsUtils::TaskOf<engine::AudioClip> AssetsUtils::LoadAudioClipAsync(const std::string& path, bool withAsync) {
    return Loader()->LoadAsync<engine::AudioClip>(path, withAsync);
}

std::shared_ptr<engine::VideoClip> AssetsUtils::LoadVideoClip(const std::string& path) {
    return Loader()->Load<engine::VideoClip>(path);
}
int32_t AssetsUtils::LoadVideoClipAsync(const std::string& path, Callback<engine::VideoClip>::Ptr callback, bool withAsync) {
    return LoadTypedAsync<engine::VideoClip>(path, std::move(callback), withAsync);
}
AssetsUtils::TaskOf<engine::VideoClip> AssetsUtils::LoadVideoClipAsync(const std::string& path, bool withAsync) {
    return Loader()->LoadAsync<engine::VideoClip>(path, withAsync);
}

std::shared_ptr<engine::TextAsset> AssetsUtils::LoadTextAsset(const std::string& path) {
    return Loader()->Load<engine::TextAsset>(path);
}
std::shared_ptr<engine::BindingAsset> AssetsUtils::LoadBindingAssets(const std::string& path) {
    return Loader()->Load<engine::BindingAsset>(path);
}
std::shared_ptr<engine::PlayableAsset> AssetsUtils::LoadPlayableAsset(const std::string& path) {
    return Loader()->Load<engine::PlayableAsset>(path);
}
// Returns the asset as the base type; a caller that needs a concrete type has to cast it and
// handle a failed cast.
std::shared_ptr<engine::Object> AssetsUtils::LoadObjectAsset(const std::string& path) {
    return Loader()->Load<engine::Object>(path);
}

// Delivers the bundle handle, not a scene, and null when the load failed.
int32_t AssetsUtils::LoadSceneAsync(const std::string& path, Callback<engine::Object>::Ptr callback) {
    // Both delegates take an engine::Object but are distinct types, hence the adapter. It captures
    // the callback by value, which keeps it alive until the load answers. Without a callback the
    // load still runs and the adapter does nothing.
    auto adapter = AssetBundleLoader::LoadAssetAysncFinished::FromFunction([callback](std::shared_ptr<engine::Object> bundle) {
        if (callback) callback->Invoke(std::move(bundle));
    });
    return Loader()->LoadSceneAsync(path, std::move(adapter));
}
AssetsUtils::TaskOf<engine::Object> AssetsUtils::LoadSceneAsync(const std::string& path) {
    return Loader()->LoadSceneAsync(path);
}

// ---- scene objects, the pool and layers ----

namespace {

// Shared by the overloads that instantiate without the pool. Pooled calls do not reach it: they
// pass the template to PoolManager unchecked and return null when it yields nothing.
[[noreturn]] void NullTemplate() { throw std::invalid_argument("The Object you want to instantiate is null."); }

}  // namespace

AssetsUtils::GameObjectPtr AssetsUtils::NewGameObject(bool) { return engine::GameObject::Create(); }

AssetsUtils::GameObjectPtr AssetsUtils::NewGameObject(const std::string& name, bool) {
    return engine::GameObject::Create(name);
}

// Works in two passes: names are resolved to types first, then the object is made. With
// {"Transform", "RectTransform", "A"} the first is skipped, the second only sets rect, and just A
// is attached. A name listed twice is attached twice.
AssetsUtils::GameObjectPtr AssetsUtils::NewGameObject(const std::string& name, const std::vector<std::string>& components) {
    // Every name is checked before anything is made, so a bad name leaves no half-built object.
    bool rect = false;
    std::vector<const engine::ComponentType*> types;
    for (const auto& typeName : components) {
        if (typeName == "Transform") continue;  // every object has one
        if (typeName == "RectTransform") {
            rect = true;
            continue;
        }
        const engine::ComponentType* type = engine::ComponentRegistry::Find(typeName);
        // Rejects unknown names and also known types that cannot be created on their own, since
        // Create() is called on each collected type below.
        if (!type || !type->canCreate())
            throw std::invalid_argument("NewGameObject: '" + typeName + "' is not a component type that can be added");
        types.push_back(type);
    }
    // The kind of transform is fixed here at creation, which is why rect had to be gathered from
    // the whole list beforehand.
    auto go = engine::GameObject::Create(name, rect);
    for (const auto* type : types) go->AttachComponent(type->Create());
    return go;
}

// The pool is not consulted: the object is made fresh from its component names.
AssetsUtils::GameObjectPtr AssetsUtils::NewGameObjectWithPool(const std::string& name,
                                                             const std::vector<std::string>& components) {
    return NewGameObject(name, components);
}

// Without the pool, the copy is placed at the origin with no rotation, whatever the template's own
// placement. With it, the object keeps the placement SpawnObject gave it.
AssetsUtils::GameObjectPtr AssetsUtils::NewGameObject(const GameObjectPtr& tmpl, bool withPool) {
    if (withPool) return PoolManager::Instance()->SpawnObject(tmpl);
    if (!engine::IsAlive(tmpl)) NullTemplate();
    return engine::Instantiate(tmpl, engine::Vector3::zero(), engine::Quaternion::identity());
}

AssetsUtils::GameObjectPtr AssetsUtils::NewGameObject(const GameObjectPtr& tmpl, const engine::Vector3& position,
                                                     const engine::Quaternion& rotation, bool withPool) {
    if (withPool) {
        auto go = PoolManager::Instance()->SpawnObject(tmpl);
        if (!go) return nullptr;
        // The pool knows nothing of the requested placement, so it is applied after spawning.
        go->transform()->SetPosition(position);
        go->transform()->SetRotation(rotation);
        return go;
    }
    if (!engine::IsAlive(tmpl)) NullTemplate();
    return engine::Instantiate(tmpl, position, rotation);
}

AssetsUtils::GameObjectPtr AssetsUtils::NewGameObject(const GameObjectPtr& tmpl, const engine::Vector3& position,
                                                     const engine::Quaternion& rotation,
                                                     const std::shared_ptr<engine::Transform>& parent, bool withPool) {
    if (withPool) {
        auto go = NewGameObject(tmpl, position, rotation, true);
        // Parenting comes after placing and keeps the world placement. With false, the position
        // just set would be taken as relative to the parent and the object would move.
        if (go) go->transform()->SetParent(parent, true);
        return go;
    }
    if (!engine::IsAlive(tmpl)) NullTemplate();
    return engine::Instantiate(tmpl, position, rotation, parent);
}

AssetsUtils::GameObjectPtr AssetsUtils::NewGameObjectWithParent(const GameObjectPtr& tmpl,
                                                               const std::shared_ptr<engine::Transform>& parent,
                                                               bool withPool) {
    // Both flags must be passed: with three arguments the call would pick this same overload and
    // recurse without end. The pooled branch thus fixes worldPositionStays to true, while the
    // other leaves the choice to Instantiate.
    if (withPool) return NewGameObjectWithParent(tmpl, parent, true, true);
    if (!engine::IsAlive(tmpl)) NullTemplate();
    return engine::Instantiate(tmpl, parent);
}

AssetsUtils::GameObjectPtr AssetsUtils::NewGameObjectWithParent(const GameObjectPtr& tmpl,
                                                               const std::shared_ptr<engine::Transform>& parent,
                                                               bool worldPositionStays, bool withPool) {
    if (withPool) {
        auto go = PoolManager::Instance()->SpawnObject(tmpl);
        if (go) go->transform()->SetParent(parent, worldPositionStays);
        return go;
    }
    if (!engine::IsAlive(tmpl)) NullTemplate();
    return engine::Instantiate(tmpl, parent, worldPositionStays);
}

// Creates no objects: it returns that many null slots for the caller to fill, so 3 gives three
// nulls and 0 an empty vector. The sign is checked before the cast, which would turn -1 into an
// enormous size.
std::vector<AssetsUtils::GameObjectPtr> AssetsUtils::NewGameObjects(int32_t count, bool) {
    if (count < 0) throw std::invalid_argument("NewGameObjects: the count must not be negative");
    return std::vector<GameObjectPtr>(static_cast<std::size_t>(count));
}

// A true result from Release means the pool has dealt with the object; destroying it as well would
// pull it out from under the pool. On false the object is destroyed for real.
void AssetsUtils::Destroy(const GameObjectPtr& gameObject, bool withPool) {
    if (withPool && PoolManager::Instance()->Release(gameObject, 0.0f)) return;
    engine::Object::Destroy(gameObject);
}

void AssetsUtils::Destroy(const GameObjectPtr& gameObject, float t, bool withPool) {
    // The same delay goes to whichever side takes the object, the pool or the engine.
    if (withPool && PoolManager::Instance()->Release(gameObject, t)) return;
    engine::Object::Destroy(gameObject, t);
}

// The single flag here means withPool; in the longer overload the first flag is
// allowDestroyingAssets, so adding or dropping an argument changes what a flag means.
void AssetsUtils::DestroyImmediate(const GameObjectPtr& gameObject, bool withPool) {
    DestroyImmediate(gameObject, false, withPool);
}

// allowDestroyingAssets matters only when the pool is not asked or does not take the object.
void AssetsUtils::DestroyImmediate(const GameObjectPtr& gameObject, bool allowDestroyingAssets, bool withPool) {
    if (withPool && PoolManager::Instance()->ReleaseImmediate(gameObject)) return;
    engine::DestroyImmediate(gameObject, allowDestroyingAssets);
}

// Applies the layer to the whole hierarchy, deepest objects first and the given object last. The
// recursion goes as deep as the hierarchy.
void AssetsUtils::SetLayerName(const GameObjectPtr& go, const std::string& name) {
    if (!engine::IsAlive(go)) throw std::invalid_argument("SetLayerName: the object is null");
    // Held as a copy, so the loop does not depend on the transform's own list staying unchanged.
    const auto children = go->transform()->children();
    for (const auto& child : children) SetLayerName(child->gameObject(), name);
    engine::SetLayer(*go, engine::LayerMask::NameToLayer(name));
}

// ---- textures and sprites ----

AssetsUtils::SpritePtr AssetsUtils::LoadTexture2DByStream(int32_t width, int32_t height, const std::string& strBase64) {
    // Two failures are told apart: text that is not Base64 throws, while valid Base64 whose bytes
    // do not load as an image returns null.
    auto bytes = Base64Decode(strBase64);
    if (!bytes) throw std::invalid_argument("LoadTexture2DByStream: the text is not valid Base64");
    auto texture = std::make_shared<engine::Texture2D>(width, height, engine::TextureFormat::ARGB32, false);
    if (!texture->LoadImage(*bytes)) return nullptr;
    texture->Apply();
    // The area comes from the caller's numbers, so 64 and 32 give {0, 0, 64, 32}. FileToSprite
    // instead asks the texture for its size after loading. The pivot here is the rectangle's
    // origin corner.
    return engine::Sprite::Create(texture, engine::Rect{0, 0, static_cast<float>(width), static_cast<float>(height)},
                                  engine::Vector2{0, 0});
}

// x and y only size the texture before the image is loaded into it; the sprite's area is read from
// the texture afterwards. A file that cannot be opened throws, while content that does not load as
// an image returns null.
AssetsUtils::SpritePtr AssetsUtils::FileToSprite(const std::string& fullPath, int32_t x, int32_t y) {
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(fullPath, std::ios::binary);
        if (!in) throw std::runtime_error("FileToSprite: cannot open the file " + fullPath);
        // Stream buffer iterators take the bytes raw, without skipping whitespace, and binary mode
        // prevents newline translation; either would corrupt image data. The enclosing block
        // closes the file before decoding starts.
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) throw std::runtime_error("FileToSprite: cannot read the file " + fullPath);
    }
    auto texture = std::make_shared<engine::Texture2D>(x, y);
    if (!texture->LoadImage(bytes)) return nullptr;
    // The pivot is the centre, unlike the other two sprite makers, which use the origin corner;
    // swapping one for another shifts the picture by half its size.
    return engine::Sprite::Create(
        texture, engine::Rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())},
        engine::Vector2{0.5f, 0.5f});
}

// Covers the full texture and passes on the texture itself, not a copy of its pixels.
AssetsUtils::SpritePtr AssetsUtils::Texture2DToSprite(const std::shared_ptr<engine::Texture2D>& texture) {
    if (!engine::IsAlive(texture)) throw std::invalid_argument("Texture2DToSprite: the texture is null");
    return engine::Sprite::Create(
        texture, engine::Rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())},
        engine::Vector2{0, 0});
}

}  // namespace Orv
