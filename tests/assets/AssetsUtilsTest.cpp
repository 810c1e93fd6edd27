// The asset facade in C++: its single object, typed loads in their three forms, objects with
// and without the pool, layers, and the texture-to-sprite helpers.
#include <gtest/gtest.h>

#include "FacadeFixture.h"
#include "LogCapture.h"
#include "assets/Base64.h"
#include "assets/UnloadUnusedAssets.h"
#include "engine/LayerMask.h"
#include "engine/assets/ObjectTemplate.h"

namespace facadetest {
namespace {

using testsupport::LogCapture;

using AssetsUtilsTest = FacadeFixture;

// Two calls give one object, and the counts by name catch a second one made on the side. The
// unload sweep sits on the same object as the facade.
TEST_F(AssetsUtilsTest, InstanceIsOneObjectWithTheSweepUnderTheOneRoot) {
    auto first = AssetsUtils::Instance();
    auto second = AssetsUtils::Instance();
    EXPECT_EQ(first, second);
    EXPECT_EQ(CountObjects("AssetsUtils"), 1);
    EXPECT_EQ(CountObjects("GameApplication"), 1);
    auto go = first->gameObject();
    EXPECT_NE(go->GetComponent<Orv::UnloadUnusedAssets>(), nullptr);
    EXPECT_EQ(go->transform()->parent()->gameObject()->GetName(), "GameApplication");
    EXPECT_NE(AssetsUtils::Loader(), nullptr);
    EXPECT_TRUE(AssetsUtils::Loader()->HasManifest());  // the start-up's Init read it
}

// Runs without the fixture, whose start-up would already have made the root. The ASSERT on Find
// confirms the starting point, so the root found later was made by Instance.
TEST(AssetsUtilsInstance, MakesTheRootWhenThereIsNone) {
    testsupport::FrameDriver driver;
    ASSERT_EQ(engine::GameObject::Find("GameApplication"), nullptr);
    auto instance = AssetsUtils::Instance();
    EXPECT_EQ(AssetsUtils::Instance(), instance);
    auto root = engine::GameObject::Find("GameApplication");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(instance->transform()->parent(), root->transform());
}

// A load of the wrong type gives null in the same way as a missing asset, so null alone does not
// tell a caller which of the two happened. The floats compared, 2.5 and 0.25, are exact in binary,
// so EXPECT_EQ is enough.
TEST_F(AssetsUtilsTest, BlockingLoadsGiveTheAssetOfTheirTypeOrNull) {
    EXPECT_EQ(AssetsUtils::Load("UI/Panels/Shop")->transform()->childCount(), 2);
    EXPECT_EQ(AssetsUtils::LoadTexture2D("UI/Icons/Items/sword")->width(), 8);
    EXPECT_EQ(AssetsUtils::LoadMaterial("Mat/Glow")->GetFloat("_Power"), 2.5f);
    EXPECT_EQ(AssetsUtils::LoadSpriteAtlas("UI/Icons/Gems/Gems")->spriteCount(), 2);
    EXPECT_EQ(AssetsUtils::LoadSpineSkeletonData("Spine/Hero")->text(), R"({"skeleton": {"hash": "hero"}})");
    EXPECT_EQ(AssetsUtils::LoadAudioClip("Sound/Click")->length(), 0.25f);
    EXPECT_EQ(AssetsUtils::LoadVideoClip("Video/Intro")->width(), 64);
    EXPECT_EQ(AssetsUtils::LoadTextAsset("Config/settings")->text(), R"({"volume": 3})");
    EXPECT_EQ(AssetsUtils::LoadBindingAssets("Timeline/Bind")->playableName, (std::vector<std::string>{"intro", "loop"}));
    EXPECT_EQ(AssetsUtils::LoadPlayableAsset("Timeline/Show")->duration(), 1.5);
    EXPECT_NE(std::dynamic_pointer_cast<engine::Material>(AssetsUtils::LoadObjectAsset("Mat/Glow")), nullptr);
    // Another type, a missing asset, a missing bundle.
    EXPECT_EQ(AssetsUtils::LoadMaterial("UI/Icons/Items/sword"), nullptr);
    EXPECT_EQ(AssetsUtils::Load("Mat/Glow"), nullptr);
    EXPECT_EQ(AssetsUtils::LoadTextAsset("Config/nothing"), nullptr);
}

TEST_F(AssetsUtilsTest, BlockingFormsWithACallbackAnswerThenReturnZero) {
    Received<engine::GameObject> tmpl;
    // The 0 says nothing about success: it comes back for a found template, for a missing skeleton
    // and without a callback. Success shows in the callback's argument, which is null for a
    // missing asset.
    EXPECT_EQ(AssetsUtils::Load("UI/Panels/Shop", tmpl.Make(), true), 0);
    EXPECT_EQ(tmpl.calls, 1);
    EXPECT_EQ(tmpl.last->GetName(), "Shop");
    Received<engine::SkeletonDataAsset> skeleton;
    EXPECT_EQ(AssetsUtils::LoadSpineSkeletonData("Spine/None", skeleton.Make(), false), 0);
    EXPECT_EQ(skeleton.calls, 1);
    EXPECT_EQ(skeleton.last, nullptr);
    EXPECT_EQ(AssetsUtils::Load("UI/Panels/Shop", nullptr, false), 0);  // no callback: the load runs
}

TEST_F(AssetsUtilsTest, CallbackFormsNarrowToTheirTypeAndReturnAnId) {
    Received<engine::Texture2D> texture;
    const int32_t id = AssetsUtils::LoadTexture2DAsync("UI/Icons/Items/sword", texture.Make(), false);
    EXPECT_GT(id, 0);
    ASSERT_TRUE(RunUntil([&] { return texture.calls == 1; }));
    EXPECT_EQ(texture.last->width(), 8);
    // Now cached: answered before the id comes back, with the next id.
    Received<engine::Material> wrongType;
    // A load answered from the cache still takes an id, one above the texture's. The asset is a
    // texture, so the callback runs with null.
    EXPECT_EQ(AssetsUtils::LoadMaterialAsync("UI/Icons/Items/sword", wrongType.Make(), false), id + 1);
    EXPECT_EQ(wrongType.calls, 1);
    EXPECT_EQ(wrongType.last, nullptr);
    // The asynchronous asset read answers in a later frame.
    Received<engine::AudioClip> clip;
    AssetsUtils::LoadAudioClipAsync("Sound/Click", clip.Make(), true);
    ASSERT_TRUE(RunUntil([&] { return clip.calls == 1; }));
    EXPECT_EQ(clip.last->length(), 0.25f);
    // Scene bundles hand over the bundle itself.
    Received<engine::Object> scene;
    AssetsUtils::LoadSceneAsync("Scenes/Battle", scene.Make());
    ASSERT_TRUE(RunUntil([&] { return scene.calls == 1; }));
    ASSERT_NE(std::dynamic_pointer_cast<engine::AssetBundle>(scene.last), nullptr);
    // The bundle's name is the scene path in lower case under a root folder: Scenes/Battle becomes
    // rawassets/scenes/battle.
    EXPECT_EQ(scene.last->GetName(), "rawassets/scenes/battle");
}

TEST_F(AssetsUtilsTest, CancelledCallbackIsNeverCalled) {
    Received<engine::VideoClip> clip;
    const int32_t id = AssetsUtils::LoadVideoClipAsync("Video/Intro", clip.Make(), false);
    AssetsUtils::CancelAysnc(id);
    // The blocking load proves that the asset itself can be had, and three more frames give the
    // cancelled callback time to appear. Without this wait, zero calls would prove little.
    ASSERT_TRUE(RunUntil([] { return AssetsUtils::LoadVideoClip("Video/Intro") != nullptr; }));
    app->Steps(3);
    EXPECT_EQ(clip.calls, 0);
}

// A behaviour whose routine awaits a task, as engine code awaits the facade.
class Awaiter : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "Awaiter"; }
    std::vector<std::string> seen;

    // Takes the task by value, so that the coroutine's frame owns it. A reference to the temporary
    // passed at the call would dangle after the first suspension.
    engine::Coroutine Await(AssetsUtils::TaskOf<engine::GameObject> task) {
        if (!task.IsCompleted()) {
            engine::Yield wait = task.Wait();
            co_yield wait;
        }
        auto tmpl = task.Result();
        seen.push_back(tmpl ? tmpl->GetName() : "<null>");
    }
};

TEST_F(AssetsUtilsTest, AwaitableLoadsYieldTheAssetOrNullToARoutine) {
    auto awaiter = engine::GameObject::Create("Awaiter")->AddComponent<Awaiter>();
    awaiter->StartCoroutine(awaiter->Await(AssetsUtils::LoadAsync("UI/Panels/Shop", true)));
    // Started second but expected first: the missing template is settled before the asynchronous
    // read of Shop is done, so the list holds the null entry and then Shop.
    awaiter->StartCoroutine(awaiter->Await(AssetsUtils::LoadAsync("UI/Panels/Missing", false)));
    ASSERT_TRUE(RunUntil([&] { return awaiter->seen.size() == 2; }));
    EXPECT_EQ(awaiter->seen, (std::vector<std::string>{"<null>", "Shop"}));
    // Cached and withAsync false: complete inside the call.
    auto cached = AssetsUtils::LoadAsync("UI/Panels/Shop", false);
    ASSERT_TRUE(cached.IsCompleted());
    EXPECT_EQ(cached.Result()->GetName(), "Shop");
    // Of another type: null, not a fault.
    auto other = AssetsUtils::LoadMaterialAsync("UI/Panels/Shop", false);
    ASSERT_TRUE(other.IsCompleted());
    EXPECT_FALSE(other.IsFaulted());
    EXPECT_EQ(other.Result(), nullptr);
    auto scene = AssetsUtils::LoadSceneAsync("Scenes/Battle");
    ASSERT_TRUE(RunUntil([&] { return scene.IsCompleted(); }));
    EXPECT_NE(scene.Result(), nullptr);
}

TEST_F(AssetsUtilsTest, UnloadAllEmptiesBothCachesAndIdsStartAgain) {
    ASSERT_NE(AssetsUtils::LoadSpriteFromAltas("UI/Icons/Items/gem"), nullptr);
    EXPECT_EQ(AssetsUtils::Instance()->m_sc.size(), 1u);
    // Clears the facade's containers, the loader's cache and the manifest together. The manifest
    // is read again before the next load, and ids restart at 1, so an id kept from before the
    // unload may equal a new one.
    AssetsUtils::UnloadAll();
    EXPECT_TRUE(AssetsUtils::Instance()->m_sc.empty());
    EXPECT_EQ(AssetsUtils::Loader()->CachedCount(), 0u);
    EXPECT_FALSE(AssetsUtils::Loader()->HasManifest());
    AssetsUtils::InitManifest();
    EXPECT_EQ(AssetsUtils::LoadTexture2DAsync("UI/Icons/Items/sword", nullptr, false), 1);
}

struct AltasCase {
    std::string path, expected;
};

// The path is cut at its last separator, forward or backward slash, and the mark is added. UI/ has
// an empty last part and gives UI!Altas; a path without a separator, or an empty one, gives the
// mark alone.
TEST(AssetsUtilsNames, AltasPathIsTheFolderOfThePathWithTheMark) {
    const std::vector<AltasCase> cases{
        {"UI/Atlas/Common/icon", "UI/Atlas/Common!Altas"},
        {"icon", "!Altas"},
        {"", "!Altas"},
        {"UI\\Atlas\\icon", "UI\\Atlas!Altas"},
        {"UI/", "UI!Altas"},
    };
    for (const auto& c : cases) EXPECT_EQ(AssetsUtils::AltasPath(c.path), c.expected) << c.path;
}

// ---- objects and the pool ----

TEST_F(AssetsUtilsTest, NewObjectsWithThePoolAreSpawnedCopiesAndWithoutArePlainCopies) {
    auto tmpl = AssetsUtils::Load("UI/Panels/Shop");
    auto parent = engine::GameObject::Create("Parent");
    // Moved off the origin to tell world from local placement. placed must report the world
    // position {1, 2, 3} despite its parent, while under takes the parent's own position, {10, 0,
    // 0}.
    parent->transform()->SetPosition({10, 0, 0});
    for (const bool withPool : {true, false}) {
        SCOPED_TRACE(withPool ? "pool" : "no pool");
        auto copy = AssetsUtils::NewGameObject(tmpl, withPool);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, tmpl);
        EXPECT_EQ(copy->transform()->childCount(), 2);
        EXPECT_TRUE(copy->activeInHierarchy());
        auto placed = AssetsUtils::NewGameObject(tmpl, {1, 2, 3}, engine::Quaternion::Euler(0, 0, 90), parent->transform(),
                                                 withPool);
        EXPECT_EQ(placed->transform()->parent(), parent->transform());
        EXPECT_EQ(placed->transform()->position(), (engine::Vector3{1, 2, 3}));
        auto under = AssetsUtils::NewGameObjectWithParent(tmpl, parent->transform(), false, withPool);
        EXPECT_EQ(under->transform()->parent(), parent->transform());
        EXPECT_EQ(under->transform()->position(), (engine::Vector3{10, 0, 0}));
    }
    // A null template: null from the pool, an error without it.
    EXPECT_EQ(AssetsUtils::NewGameObject(nullptr, {1, 1, 1}, engine::Quaternion::identity(), true), nullptr);
    // The null is given as a typed pointer so that the overload taking a template is chosen, not
    // one taking a name.
    EXPECT_THROW(AssetsUtils::NewGameObject(AssetsUtils::GameObjectPtr(), false), std::invalid_argument);
}

TEST_F(AssetsUtilsTest, NewObjectsByNameAndComponentTypes) {
    EXPECT_EQ(AssetsUtils::NewGameObject("Plain", true)->GetName(), "Plain");
    auto made = AssetsUtils::NewGameObject("Holder", std::vector<std::string>{"RectTransform", "SpritesContainer"});
    EXPECT_NE(made->GetComponent<Orv::SpritesContainer>(), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<engine::RectTransform>(made->transform()), nullptr);
    // An unknown type is refused before anything is made.
    EXPECT_THROW(AssetsUtils::NewGameObjectWithPool("Broken", {"SpritesContainer", "NoSuchType"}), std::invalid_argument);
    // The valid type comes first in the list, so an object made before the whole list was checked
    // would be found here.
    EXPECT_EQ(CountObjects("Broken"), 0);
}

TEST_F(AssetsUtilsTest, NewGameObjectsGivesEmptySlots) {
    // The slots are null: the call reserves places and makes no objects. Zero is a valid count, a
    // negative one throws.
    const auto slots = AssetsUtils::NewGameObjects(3, true);
    ASSERT_EQ(slots.size(), 3u);
    for (const auto& s : slots) EXPECT_EQ(s, nullptr);
    EXPECT_TRUE(AssetsUtils::NewGameObjects(0, false).empty());
    EXPECT_THROW(AssetsUtils::NewGameObjects(-1, true), std::invalid_argument);
}

TEST_F(AssetsUtilsTest, DestroyWhatThePoolRefuses) {
    // Made directly and not by the pool, so the pool turns them down and the engine destroys them
    // with its usual timing.
    auto now = engine::GameObject::Create("Now");
    auto later = engine::GameObject::Create("Later");
    auto immediate = engine::GameObject::Create("Immediate");
    AssetsUtils::Destroy(now, true);
    AssetsUtils::Destroy(later, 1.0f, true);
    AssetsUtils::DestroyImmediate(immediate, true);
    EXPECT_TRUE(immediate->IsDestroyed());
    app->Step(0.1f);
    EXPECT_TRUE(now->IsDestroyed());
    EXPECT_FALSE(later->IsDestroyed());
    // Twelve more steps of 0.1 bring the total to about 1.3 seconds, past the delay of 1.0. The
    // margin keeps rounding in the summed steps from mattering.
    app->Steps(12, 0.1f);
    EXPECT_TRUE(later->IsDestroyed());
}

TEST_F(AssetsUtilsTest, DestroyImmediateSparesTemplatesWithoutTheFlag) {
    auto tmpl = AssetsUtils::Load("UI/Panels/Shop");
    LogCapture log;
    // A loaded template is an asset, not a copy in the scene. The call with false leaves it alive
    // and logs one error; the later call with true destroys it.
    AssetsUtils::DestroyImmediate(tmpl, false);
    EXPECT_FALSE(tmpl->IsDestroyed());
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);
    AssetsUtils::DestroyImmediate(tmpl, true, false);
    EXPECT_TRUE(tmpl->IsDestroyed());
}

TEST_F(AssetsUtilsTest, SetLayerNameMovesTheWholeTree) {
    auto copy = AssetsUtils::NewGameObject(AssetsUtils::Load("UI/Panels/Shop"), false);
    AssetsUtils::SetLayerName(copy, "UI");
    EXPECT_EQ(copy->layer, 5);
    for (const auto& child : copy->transform()->children()) EXPECT_EQ(child->gameObject()->layer, 5);
    // A name no layer has: the engine refuses each object and the layers stay.
    LogCapture log;
    AssetsUtils::SetLayerName(copy, "Nowhere");
    EXPECT_EQ(copy->layer, 5);
    // One error for each object in the tree: the copy and its two children make three.
    EXPECT_EQ(log.Count(engine::LogType::Error), 3);
    ASSERT_TRUE(engine::LayerMask::DefineLayer(9, "Hud"));
    AssetsUtils::SetLayerName(copy, "Hud");
    EXPECT_EQ(copy->transform()->GetChild(1)->gameObject()->layer, 9);
}

// ---- textures and sprites ----

std::string ToBase64(const std::vector<uint8_t>& bytes) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Packs up to three bytes into 24 bits, with zeros for missing ones, and reads them out
        // six bits at a time. For M and a, n is 0x4D6100, the indices are 19, 22 and 4, and the
        // missing third byte turns the last character into =, giving TWE=.
        uint32_t n = static_cast<uint32_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= bytes[i + 2];
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

TEST(AssetsBase64, DecodesStandardTextAndRefusesTheRest) {
    for (const std::string text : {"", "TQ==", "TWE=", "TWFu", "TWFu\r\nTWFu"}) EXPECT_TRUE(Orv::DecodeBase64(text)) << text;
    EXPECT_EQ(*Orv::DecodeBase64("TWFuTWE="), (std::vector<uint8_t>{'M', 'a', 'n', 'M', 'a'}));
    // Refused in turn: a length that is no multiple of four, data after padding, three padding
    // marks, a padded group followed by another, a character outside the standard alphabet, and a
    // stray mark after a full group.
    for (const std::string text : {"TWF", "TW=u", "T===", "TQ==TQ==", "TW-u", "TWFu="}) EXPECT_FALSE(Orv::DecodeBase64(text)) << text;
}

TEST_F(AssetsUtilsTest, TextureByStreamDecodesIntoASpriteOrGivesNull) {
    const std::string png = ToBase64(testsupport::MakePng(12, 10));
    auto sprite = AssetsUtils::LoadTexture2DByStream(12, 10, png);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->rect(), (engine::Rect{0, 0, 12, 10}));
    EXPECT_EQ(sprite->pivot(), (engine::Vector2{0, 0}));
    EXPECT_EQ(sprite->texture()->format(), engine::TextureFormat::ARGB32);
    EXPECT_EQ(sprite->texture()->GetPixel(3, 2), (engine::Color{3 / 255.0f, 2 / 255.0f, 5 / 255.0f, 1}));
    // Counts errors across different kinds of bad input. Bytes that are no image give null without
    // an error, an oversized rectangle gives null with one, and text that is not Base64 throws.
    LogCapture log;
    // Bytes that are no image, and a rectangle larger than the decoded image: null.
    EXPECT_EQ(AssetsUtils::LoadTexture2DByStream(4, 4, ToBase64({1, 2, 3, 4, 5})), nullptr);
    EXPECT_EQ(log.Count(engine::LogType::Error), 0);
    EXPECT_EQ(AssetsUtils::LoadTexture2DByStream(64, 64, png), nullptr);
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);  // the engine's sprite creation refuses it
    EXPECT_THROW(AssetsUtils::LoadTexture2DByStream(4, 4, "not base64!"), std::invalid_argument);
}

TEST_F(AssetsUtilsTest, FileToSpriteCoversTheDecodedImage) {
    testsupport::TempDir dir;
    // JPEG bytes under a .png name: the image is recognised by its content, not its extension.
    const auto png = dir.Write("icon.png", Bytes(testsupport::MakeJpeg(20, 16, 200, 10, 10)));
    // The 4 by 4 passed in does not limit the result; the sprite covers the decoded 20 by 16. Its
    // pivot is the centre, unlike the corner used by the stream and texture helpers.
    auto sprite = AssetsUtils::FileToSprite(png.string(), 4, 4);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->rect(), (engine::Rect{0, 0, 20, 16}));
    EXPECT_EQ(sprite->pivot(), (engine::Vector2{0.5f, 0.5f}));
    // Content that is no image gives null, but a file that does not exist throws, so callers have
    // to handle both.
    const auto junk = dir.Write("junk.png", "this is not an image");
    EXPECT_EQ(AssetsUtils::FileToSprite(junk.string(), 4, 4), nullptr);
    EXPECT_THROW(AssetsUtils::FileToSprite((dir / "missing.png").string(), 4, 4), std::runtime_error);
}

TEST_F(AssetsUtilsTest, TextureToSpriteCoversTheTexture) {
    // sword is 8 by 8, and the sprite spans all of it. Null is refused with an exception, so a
    // texture that may have failed to load must be checked before this call.
    auto sprite = AssetsUtils::Texture2DToSprite(AssetsUtils::LoadTexture2D("UI/Icons/Items/sword"));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->rect(), (engine::Rect{0, 0, 8, 8}));
    EXPECT_EQ(sprite->pivot(), (engine::Vector2{0, 0}));
    EXPECT_THROW(AssetsUtils::Texture2DToSprite(nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace facadetest
