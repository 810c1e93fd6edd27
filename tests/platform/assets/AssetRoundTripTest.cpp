// Every asset kind written by the bundle writer and read back by the bundle reader.
#include <gtest/gtest.h>

#include <functional>

#include "BundleFixture.h"
#include "FrameDriver.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "TestComponents.h"
#include "ZipFixture.h"
#include "engine/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/SceneAsset.h"
#include "engine/assets/Sprite.h"

using namespace engine;
using namespace testsupport;

namespace {

// Packs assets into a bundle with BundleWriter, opens it with LoadBundle and checks that LoadAsset
// gives back the values that were written. Assets are picked by name and type, and references
// between them are expected to resolve to the very object that a direct load returns. Loaded
// bundles are shared by the whole process, so teardown unloads them and later tests can use the
// same bundle names again. The log capture shows whether a failure was reported or stayed silent,
// and the frame driver lets scene loads take effect. Textures and sprites are also tested without
// a bundle.
class AssetRoundTrip : public ::testing::Test {
protected:
    // Scene documents name components by type name, so "Probe" has to be registered before a scene
    // that uses it is built.
    void SetUp() override { assettest::RegisterTestTypes(); }
    void TearDown() override { AssetBundle::UnloadAllAssetBundles(true); }
    FrameDriver frames;
    LogCapture log;
};

void ExpectPixel(const Texture2D& t, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    // Pixels are four bytes each, in rows without padding. For x 4 and y 2 in a texture 5 wide,
    // the offset is (2 * 5 + 4) * 4 = 56. The position must lie inside the texture. Widening y
    // first keeps the product out of int arithmetic.
    const uint8_t* p = &t.GetRawTextureData()[(static_cast<std::size_t>(y) * t.width() + x) * 4];
    EXPECT_EQ(p[0], r);
    EXPECT_EQ(p[1], g);
    EXPECT_EQ(p[2], b);
    EXPECT_EQ(p[3], a);
}

}  // namespace

// Unequal sides would expose swapped sizes, and the far corner exposes flipped rows: its green
// value of 2 equals its row, while a flipped image would put a pixel of row 0 there.
TEST_F(AssetRoundTrip, PngTextureKeepsSizeAndPixelsRowsFromTheTop) {
    BundleWriter w("b");
    w.Add(AssetKind::Texture, "tex", MakePng(5, 3));
    auto tex = LoadBundle(w)->LoadAsset<Texture2D>("tex");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 5);
    EXPECT_EQ(tex->height(), 3);
    EXPECT_EQ(tex->GetName(), "tex");
    ExpectPixel(*tex, 0, 0, 0, 0, 0);
    ExpectPixel(*tex, 4, 2, 4, 2, 6);
}

TEST_F(AssetRoundTrip, JpegTextureDecodesToOpaqueRgba) {
    BundleWriter w("b");
    w.Add(AssetKind::Texture, "photo", MakeJpeg(16, 8, 200, 40, 90));
    auto tex = LoadBundle(w)->LoadAsset<Texture2D>("photo");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 16);
    EXPECT_EQ(tex->height(), 8);
    // JPEG is lossy, so the colour may be off by up to 4 steps of 255. Alpha is compared exactly,
    // because the format stores none and the decoder has to fill it in.
    const Color c = tex->GetPixel(7, 3);
    EXPECT_NEAR(c.r * 255, 200, 4);
    EXPECT_NEAR(c.g * 255, 40, 4);
    EXPECT_NEAR(c.b * 255, 90, 4);
    EXPECT_EQ(c.a, 1.0f);
}

// Two entries share the name "icon", and the requested type decides which is returned.
TEST_F(AssetRoundTrip, ImageGivesATextureAndASpriteOfOneNameEachFoundByItsType) {
    BundleWriter w("b");
    w.Add(AssetKind::Texture, "icon", MakePng(8, 4));
    // The last two numbers are the pivot, 0 and 1. No scale is passed, and the sprite is expected
    // to read 100 pixels per unit.
    w.AddJson(AssetKind::Sprite, "icon", SpriteDoc("icon", {2, 1, 4, 2}, 0.0f, 1.0f));
    auto bundle = LoadBundle(w);
    auto tex = bundle->LoadAsset<Texture2D>("icon");
    auto sprite = bundle->LoadAsset<Sprite>("icon");
    ASSERT_TRUE(tex);
    ASSERT_TRUE(sprite);
    // The sprite holds the same texture object that a direct load gives, not a second decoded
    // copy.
    EXPECT_EQ(sprite->texture(), tex);
    EXPECT_EQ(sprite->rect(), (Rect{2, 1, 4, 2}));
    EXPECT_EQ(sprite->pivot(), (Vector2{0, 1}));
    EXPECT_EQ(sprite->pixelsPerUnit(), 100.0f);
    EXPECT_EQ(bundle->LoadAsset("icon"), tex);  // untyped: the first of the name
    EXPECT_EQ(bundle->LoadAsset<Sprite>("icon"), sprite);
}

// With neither rectangle nor pivot given, the sprite takes the whole 6 by 9 texture and a pivot at
// its centre.
TEST_F(AssetRoundTrip, SpriteWithoutRectCoversItsTexture) {
    auto sprite = LoadBundle(SpriteBundle("b", "s", 6, 9))->LoadAsset<Sprite>("s");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->rect(), (Rect{0, 0, 6, 9}));
    EXPECT_EQ(sprite->pivot(), (Vector2{0.5f, 0.5f}));
}

TEST_F(AssetRoundTrip, AtlasListsInlineAndReferencedSpritesByName) {
    BundleWriter w("b");
    w.Add(AssetKind::Texture, "sheet", MakePng(16, 16));
    w.AddJson(AssetKind::Sprite, "loose", SpriteDoc("sheet", {0, 0, 2, 2}));
    // An atlas entry comes in two forms. "sword" and "shield" are cut from the atlas's own texture
    // by a rectangle, while "gem" points at a sprite asset that exists by itself.
    w.AddJson(AssetKind::SpriteAtlas, "Items",
              {{"texture", AssetRef("sheet")},
               {"sprites",
                {{{"name", "sword"}, {"rect", {0, 0, 8, 8}}, {"pivot", {0, 0}}, {"pixelsPerUnit", 32}},
                 {{"name", "shield"}, {"rect", {8, 8, 8, 8}}},
                 {{"name", "gem"}, {"sprite", AssetRef("loose")}}}}});
    auto bundle = LoadBundle(w);
    auto atlas = bundle->LoadAsset<SpriteAtlas>("Items");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->spriteCount(), 3);
    ASSERT_TRUE(atlas->GetSprite("sword"));
    EXPECT_EQ(atlas->GetSprite("sword")->pixelsPerUnit(), 32.0f);
    EXPECT_EQ(atlas->GetSprite("shield")->rect(), (Rect{8, 8, 8, 8}));
    // A referenced sprite is the same object as the loose asset; the atlas adds only a name for
    // it.
    EXPECT_EQ(atlas->GetSprite("gem"), bundle->LoadAsset<Sprite>("loose"));
    EXPECT_EQ(atlas->GetSprite("sword")->texture(), bundle->LoadAsset<Texture2D>("sheet"));
    // Sprite names in an atlas must match in letter case, unlike asset names in a bundle.
    EXPECT_EQ(atlas->GetSprite("Sword"), nullptr);
}

// One row of the table below. The label serves as both the asset's name in the bundle and the
// trace text on a failure, so labels must differ. The check receives a plain Object and casts it
// to the type it expects.
struct DescriptiveCase {
    const char* label;
    AssetKind kind;
    std::string bytes;
    std::function<void(const std::shared_ptr<Object>&)> check;
};

TEST_F(AssetRoundTrip, DescriptiveAssetsKeepWhatTheirAuthorsWrote) {
    const DescriptiveCase cases[] = {
        {"text", AssetKind::Text, "line one\nline two",
         [](auto& o) { EXPECT_EQ(std::dynamic_pointer_cast<TextAsset>(o)->text(), "line one\nline two"); }},
        {"skeleton", AssetKind::Skeleton, "{\"bones\":[]}",
         [](auto& o) { EXPECT_EQ(std::dynamic_pointer_cast<SkeletonDataAsset>(o)->text(), "{\"bones\":[]}"); }},
        {"audio", AssetKind::Audio, R"({"length": 1.5, "channels": 1, "frequency": 22050})",
         [](auto& o) {
             auto a = std::dynamic_pointer_cast<AudioClip>(o);
             EXPECT_EQ(a->length(), 1.5f);
             EXPECT_EQ(a->channels(), 1);
             // The sample count is derived from length and frequency: 1.5 s * 22050 = 33075.
             EXPECT_EQ(a->samples(), 33075);
         }},
        {"video", AssetKind::Video, R"({"length": 2, "width": 640, "height": 360, "frameRate": 25})",
         [](auto& o) {
             auto v = std::dynamic_pointer_cast<VideoClip>(o);
             EXPECT_EQ(v->width(), 640);
             // Likewise derived: 2 s at 25 frames per second gives 50 frames.
             EXPECT_EQ(v->frameCount(), 50);
         }},
        {"binding", AssetKind::Binding, R"({"playableName": ["intro", "loop"]})",
         [](auto& o) {
             EXPECT_EQ(std::dynamic_pointer_cast<BindingAsset>(o)->playableName, (std::vector<std::string>{"intro", "loop"}));
         }},
        {"playable", AssetKind::Playable, R"({"duration": 3.25, "data": {"tracks": 2}})",
         [](auto& o) {
             auto p = std::dynamic_pointer_cast<PlayableAsset>(o);
             EXPECT_EQ(p->duration(), 3.25);
             // The nested data object comes back as JSON text, so it is parsed again before its
             // content is compared.
             EXPECT_EQ(nlohmann::json::parse(p->data())["tracks"], 2);
         }},
    };
    BundleWriter w("b");
    // All rows go into one bundle, so each load also has to pick its asset from among the other
    // kinds.
    for (const auto& c : cases) w.Add(c.kind, c.label, c.bytes);
    auto bundle = LoadBundle(w);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto asset = bundle->LoadAsset(c.label, AssetTypeBit(c.kind));
        ASSERT_TRUE(asset);
        c.check(asset);
    }
    EXPECT_EQ(log.Count(LogType::Error), 0);
}

TEST_F(AssetRoundTrip, MaterialKeepsShaderAndEveryPropertyKind) {
    BundleWriter w("b");
    w.Add(AssetKind::Texture, "noise", MakePng(2, 2));
    // Each property is an object whose single key names its kind, and the matching getter reads it
    // back.
    w.AddJson(AssetKind::Material, "Glow",
              {{"shader", "UI/Glow"},
               {"properties",
                {{"_Strength", {{"float", 0.75}}},
                 {"_Steps", {{"int", 4}}},
                 {"_Tint", {{"color", {1, 0.5, 0}}}},
                 {"_Offset", {{"vector", {1, 2, 3, 4}}}},
                 {"_Noise", {{"texture", AssetRef("noise")}}}}}});
    auto bundle = LoadBundle(w);
    auto m = bundle->LoadAsset<Material>("Glow");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->shaderName(), "UI/Glow");
    EXPECT_EQ(m->GetFloat("_Strength"), 0.75f);
    EXPECT_EQ(m->GetInt("_Steps"), 4);
    // The colour was written with three components; the missing alpha becomes 1.
    EXPECT_EQ(m->GetColor("_Tint"), (Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(m->GetVector("_Offset"), (Vector4{1, 2, 3, 4}));
    EXPECT_EQ(m->GetTexture("_Noise"), bundle->LoadAsset<Texture2D>("noise"));
    EXPECT_EQ(m->GetFloat("_Steps"), 0.0f);  // another kind reads as zero
}

TEST_F(AssetRoundTrip, ManifestGivesBundlesAndTheirCompleteDependencies) {
    BundleWriter w("assetbundle");
    // "dependencies" is the complete list and "direct" only the first step: a needs b directly and
    // c through b. Bundle c leaves out both lists, which reads as having none.
    w.AddJson(AssetKind::Manifest, "AssetBundleManifest",
              {{"bundles",
                {{{"name", "a"}, {"dependencies", {"c", "b"}}, {"direct", {"b"}}},
                 {{"name", "b"}, {"dependencies", {"c"}}, {"direct", {"c"}}},
                 {{"name", "c"}}}}});
    auto manifest = LoadBundle(w)->LoadAsset<AssetBundleManifest>("AssetBundleManifest");
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->GetAllAssetBundles(), (std::vector<std::string>{"a", "b", "c"}));
    // The order is kept as written, c before b, and not sorted.
    EXPECT_EQ(manifest->GetAllDependencies("a"), (std::vector<std::string>{"c", "b"}));
    EXPECT_EQ(manifest->GetDirectDependencies("a"), (std::vector<std::string>{"b"}));
    EXPECT_TRUE(manifest->GetAllDependencies("c").empty());
    // An unknown bundle gives an empty list rather than an error, the same answer as a bundle
    // without dependencies.
    EXPECT_TRUE(manifest->GetAllDependencies("unknown").empty());
}

// The two names differ only in letter case and the two assets in kind, so each lookup below shows
// which rule decides.
TEST_F(AssetRoundTrip, NamesMatchRegardlessOfLetterCaseWithTheExactNameFirst) {
    BundleWriter w("b");
    w.Add(AssetKind::Text, "Shop", "upper");
    w.AddJson(AssetKind::Audio, "shop", {{"length", 1}});
    auto bundle = LoadBundle(w);
    // No entry is spelled "SHOP", so letter case is ignored and the type selects the text.
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("SHOP")->text(), "upper");
    // The exact name belongs to the text asset, but the type rules it out, so the audio named
    // "shop" is found instead.
    EXPECT_TRUE(bundle->LoadAsset<AudioClip>("Shop"));
    // Untyped loads go by exact spelling first. "shop" gives the audio although the text, which
    // matches when case is ignored, was added earlier.
    EXPECT_TRUE(std::dynamic_pointer_cast<AudioClip>(bundle->LoadAsset("shop")));
    EXPECT_TRUE(std::dynamic_pointer_cast<TextAsset>(bundle->LoadAsset("Shop")));
    EXPECT_TRUE(bundle->Contains("sHoP"));
}

TEST_F(AssetRoundTrip, LoadsGiveTheSameObjectAndAbsentAssetsGiveNullWithoutALogLine) {
    BundleWriter w("b");
    w.Add(AssetKind::Text, "a", "1");
    w.Add(AssetKind::Text, "b", "2");
    w.AddJson(AssetKind::Audio, "a", {{"length", 1}});
    auto bundle = LoadBundle(w);
    // Repeated loads return one shared object, which callers may compare by pointer.
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("a"), bundle->LoadAsset<TextAsset>("a"));
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("missing"), nullptr);
    EXPECT_EQ(bundle->LoadAsset<Sprite>("a"), nullptr);  // a name of other kinds only
    // The name "a" is listed once although two assets carry it, while LoadAllAssets below counts
    // assets and gives three.
    EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(bundle->LoadAllAssets().size(), 3u);
    EXPECT_EQ(bundle->LoadAllAssets(AssetTypeBit(AssetKind::Audio)).size(), 1u);
    // Covers the lookups that found nothing as well: they add no entry of any log type, so callers
    // have to test for null themselves.
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(AssetRoundTrip, SceneOfABundleIsBuiltBySceneManagerByName) {
    BundleWriter w("scenes/battle");
    w.Add(AssetKind::Texture, "bg", MakePng(2, 2));
    w.AddJson(AssetKind::Sprite, "bg", SpriteDoc("bg"));
    // The scene is later loaded by its own name, "Battle", not by the bundle's name. The bundle
    // must stay loaded until the scene is built.
    w.AddJson(AssetKind::Scene, "Battle",
              {{"roots",
                {NodeDoc("Field", {ComponentDoc("Probe", {{"label", "field"}, {"sprite", AssetRef("bg")}})}),
                 NodeDoc("Hud", {ComponentDoc("Canvas", {{"sortingOrder", 5}})})}}});
    auto bundle = LoadBundle(w);
    EXPECT_EQ(bundle->GetAllScenePaths(), (std::vector<std::string>{"Battle"}));
    // One scene is enough for this to be true, even with a texture and a sprite beside it.
    EXPECT_TRUE(bundle->isStreamedSceneAssetBundle());
    SceneManager::LoadScene("Battle");
    // The scene is looked at only after a frame has been stepped, since LoadScene does not promise
    // its objects on return.
    frames.Step();
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Battle");
    auto field = GameObject::Find("Field");
    ASSERT_TRUE(field);
    auto probe = field->GetComponent<assettest::Probe>();
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->awakeCount, 1);
    // The component records its label when it wakes, which proves that its fields were filled in
    // before that call.
    EXPECT_EQ(probe->labelAtAwake, "field");
    EXPECT_EQ(probe->sprite, bundle->LoadAsset<Sprite>("bg"));
    EXPECT_EQ(GameObject::Find("Hud")->GetComponent<Canvas>()->sortingOrder, 5);
}

// The failure is reported in the log and not by an exception, so the test looks for both the
// missing object and the line.
TEST_F(AssetRoundTrip, SceneOfAnUnloadedBundleBuildsNothingAndSaysSo) {
    BundleWriter w("scenes/town");
    w.AddJson(AssetKind::Scene, "Town", {{"roots", {NodeDoc("Square")}}});
    LoadBundle(w)->Unload(true);
    SceneManager::LoadScene("Town");
    frames.Step();
    EXPECT_FALSE(GameObject::Find("Square"));
    EXPECT_TRUE(log.Contains("Scene 'Town' cannot be built"));
}

TEST_F(AssetRoundTrip, BundleFileOnDiskAndInsideAPackageArchive) {
    TempDir dir;
    // The same bytes go into a plain file and into an archive entry, so any difference between the
    // two loads comes from the way they are read.
    const auto bytes = BundleBytes(SpriteBundle("rawassets/ui/icon", "icon"));
    const std::string asFile = dir.Write("assetbundle/rawassets/ui/icon", std::string(bytes.begin(), bytes.end())).string();
    WriteZip(dir / "game.apk", {{"assets/assetbundle/rawassets/ui/icon", std::string(bytes.begin(), bytes.end()), true}});

    auto fromDisk = AssetBundle::LoadFromFile(asFile);
    ASSERT_TRUE(fromDisk);
    EXPECT_TRUE(fromDisk->LoadAsset<Sprite>("icon"));
    // Unloaded first, because the archive holds a bundle of the same name.
    fromDisk->Unload(true);
    // The part before "!/" is the archive on disk and the part after it is the entry inside.
    auto fromPackage = AssetBundle::LoadFromFile((dir / "game.apk").string() + "!/assets/assetbundle/rawassets/ui/icon");
    ASSERT_TRUE(fromPackage);
    // The name is the one written into the bundle, not its path: the entry's leading
    // "assets/assetbundle/" is absent.
    EXPECT_EQ(fromPackage->GetName(), "rawassets/ui/icon");
    EXPECT_TRUE(fromPackage->LoadAsset<Sprite>("icon"));
}

TEST_F(AssetRoundTrip, ReferencesIntoAnotherLoadedBundleResolve) {
    // The other bundle is loaded before the atlas asks for its sprite, and stays loaded through
    // the comparison.
    auto common = LoadBundle(SpriteBundle("rawassets/ui/common", "frame"));
    BundleWriter w("rawassets/ui/shop");
    // The second argument of AssetRef names the bundle to look in. This atlas has no texture of
    // its own, as its only sprite is a reference.
    w.AddJson(AssetKind::SpriteAtlas, "Shop", {{"sprites", {{{"name", "frame"}, {"sprite", AssetRef("frame", "rawassets/ui/common")}}}}});
    auto atlas = LoadBundle(w)->LoadAsset<SpriteAtlas>("Shop");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->GetSprite("frame"), common->LoadAsset<Sprite>("frame"));
}

TEST_F(AssetRoundTrip, TextureEncodesToPngAndTakesTheSizeOfAnImageItLoads) {
    Texture2D source(3, 2);
    // Half alpha is not a whole byte: 0.5 * 255 = 127.5, which is expected back as 128 below.
    source.SetPixel(2, 1, Color(1, 0, 0, 0.5f));
    const auto png = source.EncodeToPNG();
    ASSERT_FALSE(png.empty());
    // Deliberately a different size from the source, to show that loading an image replaces the
    // dimensions with 3 by 2.
    Texture2D target(64, 64, TextureFormat::ARGB32);
    ASSERT_TRUE(target.LoadImage(png));
    EXPECT_EQ(target.width(), 3);
    EXPECT_EQ(target.height(), 2);
    ExpectPixel(target, 2, 1, 255, 0, 0, 128);
    // Three bytes are no image, so the load returns false and leaves the texture as it was.
    EXPECT_FALSE(target.LoadImage(std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(target.width(), 3);  // unchanged by a failed load
}

TEST_F(AssetRoundTrip, SpriteCreationRefusesRectanglesOutsideTheTextureWithOneLine) {
    auto tex = std::make_shared<Texture2D>(16, 8);
    // Against a 16 by 8 texture these are, in turn: too wide, a negative x, a right edge at 12 + 5
    // = 17, no width, and a lower or upper edge at 7 + 2 = 9.
    const Rect refused[] = {{0, 0, 17, 8}, {-1, 0, 4, 4}, {12, 4, 5, 4}, {0, 0, 0, 4}, {0, 7, 4, 2}};
    for (const auto& r : refused) {
        // Cleared per rectangle, so the count of one error belongs to that rectangle alone.
        log.Clear();
        EXPECT_EQ(Sprite::Create(tex, r, {0.5f, 0.5f}), nullptr);
        EXPECT_EQ(log.Count(LogType::Error), 1);
    }
    EXPECT_EQ(Sprite::Create(nullptr, {0, 0, 1, 1}, {0, 0}), nullptr);
    // A rectangle that just reaches the edges is accepted. At 50 pixels per unit its size is 16 /
    // 50 = 0.32 by 8 / 50 = 0.16.
    auto whole = Sprite::Create(tex, {0, 0, 16, 8}, {0, 0}, 50);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size(), (Vector2{0.32f, 0.16f}));
}
