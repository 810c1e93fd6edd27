// The content builder (what orv-pack runs): a source folder laid out by logical path into
// bundles and their manifest, read back by the bundle reader.
#include <gtest/gtest.h>

#include <filesystem>

#include "BundleFixture.h"
#include "FrameDriver.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "TestComponents.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/ContentBuilder.h"
#include "engine/assets/DataAssets.h"

using namespace engine;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// Each test writes a source folder under src, builds it into out and reads the bundles back with
// the ordinary reader, so the builder and the reader are checked against each other.
class ContentBuild : public ::testing::Test {
protected:
    void SetUp() override {
        assettest::RegisterTestTypes();
        // Put in front of each logical path, which is also lowercased: UI/Common becomes
        // rawassets/ui/common.
        options.bundlePrefix = "rawassets/";
        // Must match the spelling in the source folder names. The bundle name keeps it in lower
        // case, as in items!altas.
        options.assetNameMarks = {"!Altas"};
    }
    // Open leaves its bundles registered, and several tests build bundles of the same names.
    void TearDown() override { AssetBundle::UnloadAllAssetBundles(true); }

    void Png(const std::string& rel, int w = 8, int h = 8) {
        const auto png = MakePng(w, h);
        src.Write(rel, std::string(png.begin(), png.end()));
    }
    void JsonFile(const std::string& rel, const Json& doc) { src.Write(rel, doc.dump()); }
    // Tests that don't need the message pass nothing, and a local string takes it instead.
    bool Build(std::string* error = nullptr) {
        // Cleared so that warnings of an earlier build in the same test are not taken for this
        // one's.
        result = {};
        std::string ignored;
        return BuildContent(src.str(), out.str(), options, &result, error ? error : &ignored);
    }
    // The bundle stays loaded afterwards, so opening a name a second time in one test is refused
    // and gives null. Use AssetBundle::FindLoaded for one already open.
    std::shared_ptr<AssetBundle> Open(const std::string& bundleName) {
        return AssetBundle::LoadFromFile((out.path() / "assetbundle" / bundleName).string());
    }
    std::shared_ptr<AssetBundleManifest> Manifest() {
        // The manifest is an asset in a bundle of its own, the file assetbundle inside the folder
        // assetbundle. Call this once per test, after the last build, since a second load of it
        // would be refused.
        auto b = Open("assetbundle");
        return b ? b->LoadAsset<AssetBundleManifest>("AssetBundleManifest") : nullptr;
    }

    // The layouts of the framework's content: a template per logical path, a single-sprite
    // bundle, a folder pack with an atlas, an atlas template, and data of other kinds.
    void WriteGameSource() {
        // The reference names the other bundle by its source path, without prefix and in mixed
        // case. The builder has to translate it and record the dependency.
        JsonFile("UI/Panels/Shop.template.json",
                 TemplateDoc(NodeDoc("Shop", {ComponentDoc("Probe", {{"sprite", AssetRef("frame", "UI/Common")}})})));
        Png("UI/Common.bundle/frame.png", 16, 16);
        // Has the same name as the image beside it and covers a quarter of it. This sprite must
        // replace the one an image otherwise gets for its whole area.
        JsonFile("UI/Common.bundle/frame.sprite.json", SpriteDoc("frame", {0, 0, 8, 8}));
        // The same file name appears again inside Items.bundle. This one becomes the bundle
        // items/sword, the other an asset of the pack items/items.
        Png("UI/Icons/Items/sword.png");
        Png("UI/Icons/Items/Items.bundle/sword.png");
        // 16 wide, so the atlas sprite "shield" at x 8 with width 8 is exactly the right half.
        Png("UI/Icons/Items/Items.bundle/sheet.png", 16, 8);
        JsonFile("UI/Icons/Items/Items.bundle/Items.atlas.json",
                 {{"texture", AssetRef("sheet")}, {"sprites", {{{"name", "shield"}, {"rect", {8, 0, 8, 8}}}}}});
        Png("UI/Icons/Items!Altas.bundle/gem.png");
        JsonFile("UI/Icons/Items!Altas.bundle/Items.template.json",
                 TemplateDoc(NodeDoc("Items", {ComponentDoc("Probe", {{"pairs", {{{"name", "gem"}, {"sprite", AssetRef("gem")}}}}})})));
        // No kind stands before .json, so the file is stored as plain text, byte for byte. The
        // audio file below names its kind and is read as a document.
        src.Write("Config/settings.json", "{\"volume\": 3}");
        src.Write("Fonts/Main.bytes", "font");
        JsonFile("Audio/click.audio.json", {{"length", 0.5}});
        JsonFile("Scenes/Battle.scene.json", {{"roots", {NodeDoc("Field")}}});
        // Absent from the bundles expected later: folders whose name starts with a dot are passed
        // over.
        src.Write(".cache/skip.txt", "hidden");
        // Read by the builder from the top of the source folder and not made into a bundle. Its
        // keys and values are logical paths without the prefix.
        JsonFile("dependencies.json", {{"UI/Panels/Shop", {"Fonts/Main"}}});
    }

    FrameDriver frames;
    LogCapture log;
    TempDir src, out;
    ContentBuildOptions options;
    ContentBuildResult result;
};

}  // namespace

TEST_F(ContentBuild, EachLogicalPathPackAndAtlasTemplateBecomesABundle) {
    WriteGameSource();
    std::string error;
    ASSERT_TRUE(Build(&error)) << error;
    auto manifest = Manifest();
    ASSERT_TRUE(manifest);
    // The list is in alphabetical order and in lower case, and leaves out the manifest's own
    // bundle.
    EXPECT_EQ(manifest->GetAllAssetBundles(),
              (std::vector<std::string>{"rawassets/audio/click", "rawassets/config/settings", "rawassets/fonts/main",
                                        "rawassets/scenes/battle", "rawassets/ui/common", "rawassets/ui/icons/items!altas",
                                        "rawassets/ui/icons/items/items", "rawassets/ui/icons/items/sword",
                                        "rawassets/ui/panels/shop"}));
    // Listed in dependencies.json, and referred to by the template.
    EXPECT_EQ(manifest->GetDirectDependencies("rawassets/ui/panels/shop"),
              (std::vector<std::string>{"rawassets/fonts/main", "rawassets/ui/common"}));

    auto single = Open("rawassets/ui/icons/items/sword");
    ASSERT_TRUE(single);
    EXPECT_TRUE(single->LoadAsset<Texture2D>("sword"));
    // No sprite document was written for this image, so its sprite covers all of the default 8 by
    // 8.
    EXPECT_EQ(single->LoadAsset<Sprite>("sword")->rect(), (Rect{0, 0, 8, 8}));
    auto pack = Open("rawassets/ui/icons/items/items");
    ASSERT_TRUE(pack);
    EXPECT_TRUE(pack->LoadAsset<Sprite>("sword"));
    EXPECT_EQ(pack->LoadAsset<SpriteAtlas>("Items")->GetSprite("shield")->rect(), (Rect{8, 0, 8, 8}));
    auto atlas = Open("rawassets/ui/icons/items!altas");
    ASSERT_TRUE(atlas);
    auto itemsTemplate = atlas->LoadAsset<GameObject>("Items");
    ASSERT_TRUE(itemsTemplate);
    EXPECT_EQ(itemsTemplate->GetComponent<assettest::Probe>()->pairs.at(0).sprite, atlas->LoadAsset<Sprite>("gem"));
    EXPECT_EQ(Open("rawassets/config/settings")->LoadAsset<TextAsset>("settings")->text(), "{\"volume\": 3}");
    // 0.5 has an exact float value, so comparing for equality is sound here.
    EXPECT_EQ(Open("rawassets/audio/click")->LoadAsset<AudioClip>("click")->length(), 0.5f);
    // The scene goes by its file name alone, not by its folder or bundle name.
    EXPECT_EQ(Open("rawassets/scenes/battle")->GetAllScenePaths(), (std::vector<std::string>{"Battle"}));
}

TEST_F(ContentBuild, ReferencesIntoDependenciesResolveOnceTheyAreLoadedFirst) {
    WriteGameSource();
    ASSERT_TRUE(Build());
    auto manifest = Manifest();
    // Must come before the template is loaded, because a reference into a bundle not yet loaded
    // stays empty. The bundles remain open after the loop.
    for (const auto& dep : manifest->GetAllDependencies("rawassets/ui/panels/shop")) ASSERT_TRUE(Open(dep)) << dep;
    auto shop = Open("rawassets/ui/panels/shop")->LoadAsset<GameObject>("Shop");
    ASSERT_TRUE(shop);
    // Already opened by the loop above, so it is looked up rather than opened again.
    auto frame = AssetBundle::FindLoaded("rawassets/ui/common")->LoadAsset<Sprite>("frame");
    EXPECT_EQ(shop->GetComponent<assettest::Probe>()->sprite, frame);
    EXPECT_EQ(frame->rect(), (Rect{0, 0, 8, 8}));  // the bundle's own sprite, not the whole image
    EXPECT_EQ(log.Count(LogType::Error) + log.Count(LogType::Warning), 0);
}

TEST_F(ContentBuild, CompleteListsPutEveryBundleAfterItsOwnDependencies) {
    for (const char* name : {"A", "B", "C", "D"}) src.Write(std::string(name) + ".txt", name);
    // A diamond: A needs B and D, and both of those need C.
    JsonFile("dependencies.json", {{"A", {"B", "D"}}, {"B", {"C"}}, {"D", {"C"}}});
    ASSERT_TRUE(Build());
    auto manifest = Manifest();
    // Going through A's list, B comes first but needs C, so C is put down before it. D follows,
    // and its C is already listed. The result is c, b, d, with C once.
    EXPECT_EQ(manifest->GetAllDependencies("rawassets/a"),
              (std::vector<std::string>{"rawassets/c", "rawassets/b", "rawassets/d"}));
    EXPECT_EQ(manifest->GetAllDependencies("rawassets/b"), (std::vector<std::string>{"rawassets/c"}));
    EXPECT_TRUE(manifest->GetAllDependencies("rawassets/c").empty());
}

TEST_F(ContentBuild, DependencyCyclesAreBuiltWithAWarning) {
    src.Write("A.txt", "a");
    src.Write("B.txt", "b");
    JsonFile("dependencies.json", {{"A", {"B"}}, {"B", {"A"}}});
    ASSERT_TRUE(Build());
    EXPECT_FALSE(result.warnings.empty());
    // From A the walk reaches B, which leads back to A. It must end there, and A must not appear
    // in its own list.
    EXPECT_EQ(Manifest()->GetAllDependencies("rawassets/a"), (std::vector<std::string>{"rawassets/b"}));
}

TEST_F(ContentBuild, ARebuildLeavesNoBundleOfARemovedSource) {
    src.Write("Old.txt", "old");
    // Shows that the rebuild removes what lost its source and nothing more.
    src.Write("Kept.txt", "kept");
    ASSERT_TRUE(Build());
    fs::remove(src / "Old.txt");
    ASSERT_TRUE(Build());
    EXPECT_FALSE(fs::exists(out / "assetbundle/rawassets/old"));
    EXPECT_TRUE(fs::exists(out / "assetbundle/rawassets/kept"));
    // Opened after the second build, so this is the new manifest, which must have dropped the old
    // name too.
    EXPECT_EQ(Manifest()->GetAllAssetBundles(), (std::vector<std::string>{"rawassets/kept"}));
}

// One way to spoil the source folder and the words the build's error must contain.
struct SourceFault {
    const char* label;
    // Run inside the loop, once the folder has been reset; writing while the table is filled would
    // mix all the faults together.
    std::function<void()> write;
    const char* says;
};

TEST_F(ContentBuild, SourceFaultsStopTheBuildAndLeaveTheLastBuildInPlace) {
    src.Write("Kept.txt", "kept");
    // Puts a good build in place for the failed ones to leave alone.
    ASSERT_TRUE(Build());
    // Sound in form: its one fault is that no texture "x" exists in its bundle.
    const auto good = Json{{"texture", AssetRef("x")}};
    const SourceFault faults[] = {
        {"JSON that does not parse", [&] { src.Write("Bad.material.json", "{"); }, "not a JSON object"},
        {"image that does not decode", [&] { src.Write("Bad.png", "png?"); }, "not a readable image"},
        {"two assets of one name", [&] {
             // Both files are stored as text, and "a" and "A" are one name, so the second clashes
             // with the first.
             src.Write("P.bundle/a.txt", "1");
             src.Write("P.bundle/A.bytes", "2");
         }, "already holds the text"},
        {"two sources of one bundle", [&] {
             // The extension and the case of the letters both drop out of the bundle name, which
             // makes the two files claim rawassets/shop.
             src.Write("Shop.txt", "1");
             src.Write("shop.bytes", "2");
         }, "makes the bundle 'rawassets/shop'"},
        {"reference to a missing asset", [&] { JsonFile("S.sprite.json", good); }, "holds no asset 'x'"},
        {"reference to a missing bundle", [&] {
             JsonFile("S.sprite.json", {{"texture", AssetRef("x", "UI/None")}});
         }, "which is none"},
        {"dependency on no bundle", [&] { JsonFile("dependencies.json", {{"Kept", {"Gone"}}}); },
         "which is no bundle"},
        {"dependency on itself", [&] { JsonFile("dependencies.json", {{"Kept", {"Kept"}}}); },
         "depends on itself"},
        {"template of a bad structure", [&] {
             JsonFile("T.template.json", TemplateDoc(NodeDoc("T", {ComponentDoc("Transform"), ComponentDoc("Transform")})));
         }, "more than one transform"},
        {"reference to no object", [&] {
             JsonFile("T.template.json", TemplateDoc(NodeDoc("T", {ComponentDoc("Probe", {{"target", ObjectRef("nobody")}})})));
         }, "no object with the id 'nobody'"},
        {"folder inside a bundle folder", [&] { src.Write("P.bundle/sub/a.txt", "1"); }, "files only"},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.label);
        // Removes the previous case's fault, which could otherwise stop the build first and give
        // the wrong message.
        for (const auto& e : fs::directory_iterator(src.path())) fs::remove_all(e.path());
        // Keeps one sound source in the folder, which the two dependency cases also name.
        src.Write("Kept.txt", "kept");
        f.write();
        std::string error;
        EXPECT_FALSE(Build(&error));
        EXPECT_NE(error.find(f.says), std::string::npos) << error;
        // The output folder is not reset between cases, so this file dates from the build before
        // the loop and must survive each failure.
        EXPECT_TRUE(fs::exists(out / "assetbundle/rawassets/kept"));
    }
}
