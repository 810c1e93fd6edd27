#pragma once
// The asset facade: typed loads of bundle assets by logical path in three forms (blocking: the
// asset or null; callback: an async id, the callback gets the asset or null; awaitable: a task
// yielding the asset or null), sprite lookups over single-sprite bundles, folder packs and atlas
// templates, creation and destruction of scene objects with or without the object pool, and a
// few texture-to-sprite helpers. A component on the object "AssetsUtils" under
// "GameApplication"; its single instance owns the bundle loader and the atlas container cache
// and runs the routines of the loader and the lookups. Almost everything is static and reaches
// the instance through Instance(). Asset failures are neither raised nor logged. Main thread
// only.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "assets/AssetBundleLoader.h"
#include "assets/AssetCallbackTypes.h"
#include "assets/SpritesContainer.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Transform.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "scripting/PlatformCallbackTypes.h"
#include "tasks/Task.h"

namespace Orv {

class AssetsUtils : public engine::Behaviour {
public:
    template <class T>
    using Callback = engine::EventAction<T>;
    template <class T>
    using TaskOf = tasks::Task<std::shared_ptr<T>>;
    using GameObjectPtr = std::shared_ptr<engine::GameObject>;
    using SpritePtr = std::shared_ptr<engine::Sprite>;
    using SpriteCallback = Callback<engine::Sprite>;
    using ContainerCache = std::unordered_map<std::string, std::shared_ptr<SpritesContainer>>;

    std::string GetTypeName() const override { return "AssetsUtils"; }

    // The instance, made on first use: the object "AssetsUtils" with this component and the
    // unused-asset sweep, under "GameApplication" (made when there is none).
    static std::shared_ptr<AssetsUtils> Instance();
    static AssetBundleLoader* Loader();

    // ---- manifest, cancel, unload ----
    // Loads the bundle manifest; the callback is accepted and never called.
    void Init(Std::Action0::Ptr callBack);
    static void InitManifest();
    // Clears the atlas container cache, then unloads every bundle (InitManifest must follow
    // before the next load).
    static void UnloadAll();
    static void CancelAysnc(int32_t asyncId);
    // The directory part of path (before the last "/" or "\"; "" without one) + "!Altas".
    static std::string AltasPath(const std::string& path);

    // ---- typed loads ----
    // The callback form over any asset type: the callback gets the asset narrowed to T (null
    // when it is none or of another type); the async id is returned.
    template <class T>
    static int32_t LoadTypedAsync(const std::string& path, typename Callback<T>::Ptr callback, bool withAsync) {
        if (!withAsync) {  // an answer already known goes out before any adapter is made
            std::shared_ptr<engine::Object> known;
            if (const int32_t id = Loader()->TakeKnownAnswer(path, engine::AssetTypeOf<T>(), known)) {
                if (callback) callback->Invoke(AssetBundleLoader::AssetAs<T>(std::move(known)));
                return id;
            }
        }
        auto adapter = AssetBundleLoader::LoadAssetAysncFinished::FromFunction([callback](std::shared_ptr<engine::Object> asset) {
            if (callback) callback->Invoke(std::dynamic_pointer_cast<T>(asset));
        });
        return Loader()->LoadAsync<T>(path, std::move(adapter), withAsync);
    }
    // Templates. The callback form with LoadAssetAysncFinished hands the template over untyped.
    static GameObjectPtr Load(const std::string& path);
    static int32_t Load(const std::string& path, Callback<engine::GameObject>::Ptr callback, bool withAsync);
    static int32_t LoadAsync(const std::string& path, AssetBundleLoader::LoadAssetAysncFinished::Ptr callback,
                             bool withAsync);
    static TaskOf<engine::GameObject> LoadAsync(const std::string& path, bool withAsync);

    static std::shared_ptr<engine::Texture2D> LoadTexture2D(const std::string& path);
    static int32_t LoadTexture2DAsync(const std::string& path, Callback<engine::Texture2D>::Ptr callback, bool withAsync);
    static TaskOf<engine::Texture2D> LoadTexture2DAsync(const std::string& path, bool withAsync);

    static std::shared_ptr<engine::Material> LoadMaterial(const std::string& path);
    static int32_t LoadMaterialAsync(const std::string& path, Callback<engine::Material>::Ptr callback, bool withAsync);
    static TaskOf<engine::Material> LoadMaterialAsync(const std::string& path, bool withAsync);

    static std::shared_ptr<engine::SpriteAtlas> LoadSpriteAtlas(const std::string& path);
    static int32_t LoadSpriteAtlasAsync(const std::string& path, Callback<engine::SpriteAtlas>::Ptr callback,
                                        bool withAsync);
    static TaskOf<engine::SpriteAtlas> LoadSpriteAtlasAsync(const std::string& path, bool withAsync);

    static std::shared_ptr<engine::SkeletonDataAsset> LoadSpineSkeletonData(const std::string& path);
    static int32_t LoadSpineSkeletonData(const std::string& path, Callback<engine::SkeletonDataAsset>::Ptr callBack,
                                         bool withAsync);
    static int32_t LoadSpineSkeletonDataAsync(const std::string& path,
                                              Callback<engine::SkeletonDataAsset>::Ptr callBack, bool withAsync);
    static TaskOf<engine::SkeletonDataAsset> LoadSpineSkeletonDataAsync(const std::string& path, bool withAsync);

    static std::shared_ptr<engine::AudioClip> LoadAudioClip(const std::string& path);
    static int32_t LoadAudioClipAsync(const std::string& path, Callback<engine::AudioClip>::Ptr callback, bool withAsync);
    static TaskOf<engine::AudioClip> LoadAudioClipAsync(const std::string& path, bool withAsync);

    static std::shared_ptr<engine::VideoClip> LoadVideoClip(const std::string& path);
    static int32_t LoadVideoClipAsync(const std::string& path, Callback<engine::VideoClip>::Ptr callback, bool withAsync);
    static TaskOf<engine::VideoClip> LoadVideoClipAsync(const std::string& path, bool withAsync);

    static std::shared_ptr<engine::TextAsset> LoadTextAsset(const std::string& path);
    static std::shared_ptr<engine::BindingAsset> LoadBindingAssets(const std::string& path);
    static std::shared_ptr<engine::PlayableAsset> LoadPlayableAsset(const std::string& path);
    static std::shared_ptr<engine::Object> LoadObjectAsset(const std::string& path);

    // Scene bundles: the callback gets the bundle handle as an engine object (null on failure).
    static int32_t LoadSceneAsync(const std::string& path, Callback<engine::Object>::Ptr callback);
    static TaskOf<engine::Object> LoadSceneAsync(const std::string& path);

    // ---- sprites: a single-sprite bundle F/N, a folder pack F/L, an atlas template F!Altas ----
    static SpritePtr LoadSprite(const std::string& path);
    static SpritePtr LoadSrite(const std::string& path, bool findPack);
    static int32_t LoadSprite(const std::string& path, SpriteCallback::Ptr callback, bool withAsync);
    static SpritePtr LoadSpriteFromPack(const std::string& fileName);
    static SpritePtr LoadSriteFromPack(const std::string& fileName, bool findSprite);
    static int32_t LoadSpriteFromPack(const std::string& fileName, SpriteCallback::Ptr callback, bool withAsync);
    static SpritePtr LoadSpriteFromAltas(const std::string& fileName);
    // 0 when answered at once (cached container, or no "/" in fileName), else the async id.
    static int32_t LoadSpriteFromAltasAsync(const std::string& fileName, SpriteCallback::Ptr callback);
    static int32_t LoadSpriteFromPackAsync(const std::string& fileName, SpriteCallback::Ptr callBack, bool withAsync);
    static int32_t LoadSriteFromPackAsync(const std::string& fileName, SpriteCallback::Ptr callBack, bool findSprite,
                                          bool withAsync);
    static int32_t LoadSpriteAsync(const std::string& path, SpriteCallback::Ptr callback);
    static int32_t LoadSriteAsync(const std::string& path, SpriteCallback::Ptr callback, bool findPack, bool withAsync);
    static TaskOf<engine::Sprite> LoadSpriteAsync(const std::string& path, bool findPack, bool withAsync);
    static TaskOf<engine::Sprite> LoadSpriteFromPackAsync(const std::string& fileName, bool findSprite, bool withAsync);

    // ---- scene objects, the pool and layers ----
    static GameObjectPtr NewGameObject(bool withPool);
    static GameObjectPtr NewGameObject(const std::string& name, bool withPool);
    // One component of each registered component type named; an unknown name is an error.
    static GameObjectPtr NewGameObject(const std::string& name, const std::vector<std::string>& components);
    static GameObjectPtr NewGameObjectWithPool(const std::string& name, const std::vector<std::string>& components);
    // With the pool: a spawned copy (null for a null template or when the pool yields none);
    // without: a copy, and a null template is an error.
    static GameObjectPtr NewGameObject(const GameObjectPtr& tmpl, bool withPool);
    static GameObjectPtr NewGameObject(const GameObjectPtr& tmpl, const engine::Vector3& position,
                                       const engine::Quaternion& rotation, bool withPool);
    static GameObjectPtr NewGameObject(const GameObjectPtr& tmpl, const engine::Vector3& position,
                                       const engine::Quaternion& rotation, const std::shared_ptr<engine::Transform>& parent,
                                       bool withPool);
    static GameObjectPtr NewGameObjectWithParent(const GameObjectPtr& tmpl, const std::shared_ptr<engine::Transform>& parent,
                                                 bool withPool);
    static GameObjectPtr NewGameObjectWithParent(const GameObjectPtr& tmpl, const std::shared_ptr<engine::Transform>& parent,
                                                 bool worldPositionStays, bool withPool);
    // count empty slots; no object is made. A negative count is an error.
    static std::vector<GameObjectPtr> NewGameObjects(int32_t count, bool withPool);
    // With the pool the copy goes back to it; what the pool refuses is destroyed.
    static void Destroy(const GameObjectPtr& gameObject, bool withPool);
    static void Destroy(const GameObjectPtr& gameObject, float t, bool withPool);
    static void DestroyImmediate(const GameObjectPtr& gameObject, bool withPool);
    static void DestroyImmediate(const GameObjectPtr& gameObject, bool allowDestroyingAssets, bool withPool);
    // The whole subtree (children first) onto the layer of that name.
    static void SetLayerName(const GameObjectPtr& go, const std::string& name);

    // ---- textures and sprites ----
    // Standard Base64 image bytes (PNG or JPEG) decoded into a width x height texture; a sprite
    // over (0, 0, width, height) with its pivot at (0, 0). Text that is not Base64 is an error;
    // bytes that do not decode give null, as does a rectangle the decoded image does not hold.
    static SpritePtr LoadTexture2DByStream(int32_t width, int32_t height, const std::string& strBase64);
    // The image file at a full file-system path, decoded into a texture; a sprite over the whole
    // texture with its pivot at the centre. A missing or unreadable file is an error; an image
    // that does not decode gives null.
    static SpritePtr FileToSprite(const std::string& fullPath, int32_t x, int32_t y);
    // A sprite over the whole texture with its pivot at (0, 0).
    static SpritePtr Texture2DToSprite(const std::shared_ptr<engine::Texture2D>& texture);

    // The atlas container cache, keyed by atlas prefix.
    ContainerCache m_sc;

protected:
    void Awake() override;

private:
    // The cached or newly set-up container of an atlas template (null when it has none).
    static std::shared_ptr<SpritesContainer> TakeContainer(const std::string& prefix, const GameObjectPtr& tmpl);
    static engine::Coroutine SpriteTaskRoutine(std::string path, bool findPack, bool withAsync,
                                               tasks::Promise<SpritePtr> promise);
    static engine::Coroutine PackTaskRoutine(std::string fileName, bool findSprite, bool withAsync,
                                             tasks::Promise<SpritePtr> promise);
    static void StartRoutine(engine::Coroutine&& routine);

    static std::shared_ptr<AssetsUtils> s_instance;
    std::unique_ptr<AssetBundleLoader> m_loader;
};

}  // namespace Orv
