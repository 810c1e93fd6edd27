// Damaged and hostile input: every fault is one error line from the reader and a null answer,
// never a crash, and what was sound stays usable.
#include <gtest/gtest.h>

#include "BundleFixture.h"
#include "FrameDriver.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "TestComponents.h"
#include "ZipFixture.h"
#include "engine/World.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/Sprite.h"

using namespace engine;
using namespace testsupport;

namespace {

// Each fault is checked in the same way: the log is emptied, the load must answer null, and
// exactly one error must be logged. The helpers build archives that are sound except for the point
// under test.
class BadInput : public ::testing::Test {
protected:
    void SetUp() override { assettest::RegisterTestTypes(); }
    // Bundles are registered by name beyond the life of a test, and most tests here use "b", so
    // one left loaded would make the next test's load fail.
    void TearDown() override { AssetBundle::UnloadAllAssetBundles(true); }

    // WriteZip writes to a path, so the archive goes through the temporary folder and is read back
    // as bytes.
    std::vector<uint8_t> ZipBytes(const std::vector<ZipEntry>& entries) {
        const auto path = dir / ("z" + std::to_string(++m_zips) + ".zip");
        WriteZip(path, entries);
        const std::string s = TempDir::Read(path);
        return {s.begin(), s.end()};
    }
    // Builds an index that is valid apart from what the caller passes in. The cases for a wrong
    // format, a later version or a missing list write their JSON by hand instead.
    static std::string Index(const Json& assets, const std::string& name = "b") {
        return Json{{"format", "orv-bundle"}, {"version", 1}, {"name", name}, {"assets", assets}}.dump();
    }

    FrameDriver frames;
    LogCapture log;
    TempDir dir;

private:
    // Raised before use, so the files are z1.zip, z2.zip and so on, and no two archives of one
    // test share a path.
    int m_zips = 0;
};

// One damaged file and the words its error must contain.
struct BundleCase {
    const char* label;
    // A function, so an archive is built when its case comes up rather than while the table is
    // being filled.
    std::function<std::vector<uint8_t>()> bytes;
    // Matched as part of the message, so the reader's wording around it may change.
    const char* says;
};

}  // namespace

TEST_F(BadInput, DamagedBundleFilesGiveNullAndOneLineNamingTheFault) {
    const auto good = BundleBytes(SpriteBundle("b", "s"));
    // Json::array states that this is a list holding one object; nested braces alone could be
    // taken for either a list or an object.
    const Json oneAsset = Json::array({{{"name", "a"}, {"kind", "text"}, {"entry", "assets/0"}}});
    // The lambdas borrow good, oneAsset and the fixture, which all outlive the table. The file cut
    // short counts as no zip at all because a zip keeps its directory at the end, which the first
    // half lacks. Empty input gets the message about the index instead.
    const BundleCase cases[] = {
        {"not a zip", [] { return std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}; }, "not a zip archive"},
        {"empty", [] { return std::vector<uint8_t>{}; }, "no readable index"},
        {"cut short", [&] { return std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2); },
         "not a zip archive"},
        {"no index", [&] { return ZipBytes({{"assets/0", "x"}}); }, "no readable index"},
        {"index not JSON", [&] { return ZipBytes({{"index.json", "{{"}}); }, "not a JSON object"},
        {"other format", [&] { return ZipBytes({{"index.json", R"({"format":"zip","version":1})"}}); },
         "not of the bundle format"},
        {"later version",
         [&] { return ZipBytes({{"index.json", R"({"format":"orv-bundle","version":2,"name":"b","assets":[]})"}}); },
         "not of the bundle format"},
        {"no name", [&] { return ZipBytes({{"index.json", Index(oneAsset, "")}, {"assets/0", "x"}}); },
         "no bundle name"},
        {"no asset list",
         [&] { return ZipBytes({{"index.json", R"({"format":"orv-bundle","version":1,"name":"b"})"}}); },
         "no list of assets"},
        {"entry absent", [&] { return ZipBytes({{"index.json", Index(oneAsset)}}); },
         "the archive does not hold"},
        {"unknown kind",
         [&] {
             // The entry "a" is present in the archive, so the kind is the one thing wrong.
             return ZipBytes({{"index.json", Index({{{"name", "a"}, {"kind", "sound"}, {"entry", "a"}}})}, {"a", "x"}});
         },
         "unknown kind 'sound'"},
        {"listed twice",
         [&] {
             // "a" and "A" are the same name to the reader, because names are compared without
             // regard to case. Both point to one existing entry, so the clash of names is what
             // gets reported.
             return ZipBytes({{"index.json", Index({{{"name", "a"}, {"kind", "text"}, {"entry", "a"}},
                                                      {{"name", "A"}, {"kind", "text"}, {"entry", "a"}}})},
                                {"a", "x"}});
         },
         "twice"},
        {"asset without kind",
         [&] { return ZipBytes({{"index.json", Index({{{"name", "a"}, {"entry", "a"}}})}, {"a", "x"}}); },
         "lacks its name, kind or entry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Without this the count below would include the lines of earlier cases.
        log.Clear();
        EXPECT_EQ(AssetBundle::LoadFromMemory(c.bytes()), nullptr);
        // An assertion, not an expectation: the next line reads the first log entry, which must
        // exist.
        ASSERT_EQ(log.Count(LogType::Error), 1);
        EXPECT_NE(log.Entries().front().message.find(c.says), std::string::npos) << log.Entries().front().message;
    }
    // A file that fails part of the way through must not leave a bundle registered.
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

// One faulty asset, stored in a shared bundle beside sound ones.
struct AssetCase {
    // Also the name the asset is stored and loaded under, so labels must differ within a kind.
    const char* label;
    AssetKind kind;
    Json doc;  // a string is taken as the entry's bytes
    const char* says;
};

TEST_F(BadInput, FaultyAssetsGiveNullAndOneLineWhileTheRestOfTheBundleLoads) {
    std::vector<uint8_t> wide;
    std::string ignored;
    // 9000 by 1 passes the limit of 8192 in width while staying a tiny image.
    const auto px = PatternPixels(9000, 1);
    ASSERT_TRUE(EncodePng(9000, 1, px.data(), px.size(), wide, ignored));
    // At 4 by 4, the sprite rectangle {2, 2, 4, 4} reaches 6 in both directions and so does not
    // fit. The first 40 bytes of the same image serve as the one cut short.
    const auto png = MakePng(4, 4);
    // Wraps the fields in a sound template with one Probe on its root, so a case can differ from a
    // good template in a single field.
    const auto probe = [](Json fields) { return TemplateDoc(NodeDoc("R", {ComponentDoc("Probe", std::move(fields))})); };
    Json deep = NodeDoc("leaf");
    // Built from the inside out: each round makes the tree so far the child of a new node. 70
    // rounds around the leaf give 71 levels, past the limit of 64.
    for (int i = 0; i < 70; ++i) deep = NodeDoc("n", Json::array(), {deep});
    // The fields are checked by the type they are bound to. "small" takes 0 to 255, so 300 is
    // refused rather than wrapped, and a fault inside a list names its position, as in "pairs[0]".
    const AssetCase cases[] = {
        {"image of no known form", AssetKind::Texture, "GIF89a....", "not a PNG or JPEG image"},
        {"image cut short", AssetKind::Texture, std::string(png.begin(), png.begin() + 40), "damaged PNG"},
        {"image too wide", AssetKind::Texture, std::string(wide.begin(), wide.end()), "larger than 8192"},
        {"JPEG of no scans", AssetKind::Texture, std::string("\xff\xd8\xff\xd9", 4), "damaged JPEG"},
        {"sprite outside its texture", AssetKind::Sprite, SpriteDoc("good", {2, 2, 4, 4}), "does not fit the texture"},
        {"sprite of a missing texture", AssetKind::Sprite, SpriteDoc("nothing"), "no asset 'nothing'"},
        {"sprite with an unknown key", AssetKind::Sprite, {{"texture", AssetRef("good")}, {"size", 3}}, "unknown key 'size'"},
        {"sprite of a bad texture", AssetKind::Sprite, SpriteDoc("bad"), "the texture 'bad': not a PNG"},
        {"unknown component type", AssetKind::Template, TemplateDoc(NodeDoc("R", {ComponentDoc("Nope")})),
         "unknown component type 'Nope'"},
        {"unknown field", AssetKind::Template, probe({{"colour", {1, 1, 1}}}), "unknown field 'colour'"},
        {"field of the wrong type", AssetKind::Template, probe({{"count", "three"}}), "count: expected an integer"},
        {"integer out of range", AssetKind::Template, probe({{"small", 300}}), "small: expected an integer from 0 to 255"},
        {"unknown enum name", AssetKind::Template, probe({{"mode", "Warp"}}), "mode: unknown value 'Warp'"},
        {"unknown record field", AssetKind::Template, probe({{"pairs", {{{"nom", "x"}}}}}), "pairs[0]: unknown field 'nom'"},
        {"reference to no object", AssetKind::Template, probe({{"target", ObjectRef("ghost")}}), "no object with the id 'ghost'"},
        {"asset where an object goes", AssetKind::Template, probe({{"peer", AssetRef("good")}}), "no asset 'good'"},
        {"object where an asset goes", AssetKind::Template, probe({{"sprite", ObjectRef("x")}}), "refers to an asset"},
        {"two transforms", AssetKind::Template,
         TemplateDoc(NodeDoc("R", {ComponentDoc("Transform"), ComponentDoc("RectTransform")})), "more than one transform"},
        {"nested too deep", AssetKind::Template, TemplateDoc(deep), "nest deeper than 64"},
        {"template without root", AssetKind::Template, {{"roots", Json::array()}}, "unknown key 'roots'"},
        {"refers back to itself", AssetKind::Template, probe({{"targets", {AssetRef("cycle")}}}), "refers back to itself"},
        {"not JSON", AssetKind::Material, "{\"shader\":", "not valid JSON"},
        {"negative length", AssetKind::Audio, {{"length", -1}}, "\"length\" must be at least 0"},
        {"manifest with an unknown dependency", AssetKind::Manifest,
         {{"bundles", {{{"name", "a"}, {"dependencies", {"z"}}}}}}, "depends on 'z'"},
        {"controller transition to no state", AssetKind::Controller,
         {{"layers", {{{"states", {{{"name", "A"}}}}, {"transitions", {{{"trigger", "t"}, {"to", "B"}}}}}}}},
         "the state 'B' is not a state of the layer"},
    };
    BundleWriter w("b");
    // A texture that other cases refer to. The case that names it where an object goes expects "no
    // asset 'good'", so a name counts only for the kind that the field takes.
    w.Add(AssetKind::Texture, "good", png);
    // Faulty itself, and used by a sprite case: the sprite's error must carry the texture's fault
    // in the same line, not log a second one.
    w.Add(AssetKind::Texture, "bad", "not an image");
    // Refers to itself. The case that uses it enters the loop from another template, so the loop
    // must be found even when it does not lead back to the asset first asked for.
    w.AddJson(AssetKind::Template, "cycle", probe({{"targets", {AssetRef("cycle")}}}));
    for (const auto& c : cases) {
        // The writer takes faulty content without complaint, which leaves each fault for the load
        // to find.
        if (c.doc.is_string()) w.Add(c.kind, c.label, c.doc.get<std::string>());
        else w.AddJson(c.kind, c.label, c.doc);
    }
    auto bundle = LoadBundle(w);
    // The bundle opens although most of its assets are faulty, since their content is examined
    // when an asset is asked for.
    ASSERT_TRUE(bundle);
    // Taken after the bundle is open and before any template is loaded, to be compared once all
    // cases have failed.
    const std::size_t objectsBefore = World::Get().objects().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        log.Clear();
        EXPECT_EQ(bundle->LoadAsset(c.label, AssetTypeBit(c.kind)), nullptr);
        ASSERT_EQ(log.Count(LogType::Error), 1);
        EXPECT_NE(log.Entries().front().message.find(c.says), std::string::npos) << log.Entries().front().message;
    }
    EXPECT_EQ(World::Get().objects().size(), objectsBefore);  // failed templates leave no objects
    // Several failed assets referred to this texture, and their failures must not have spoiled it.
    EXPECT_TRUE(bundle->LoadAsset<Texture2D>("good"));
}

TEST_F(BadInput, DamagedEntryDataIsFoundByItsChecksum) {
    auto bytes = BundleBytes(SpriteBundle("b", "s", 32, 32));
    // Must be the same image that SpriteBundle stored. The search starts at byte 40, past the PNG
    // signature and header chunk, which take 33 bytes together.
    const auto png = MakePng(32, 32);
    // The texture is stored as it is, so its bytes can be found and spoiled in the archive.
    auto at = std::search(bytes.begin(), bytes.end(), png.begin() + 40, png.begin() + 60);
    // Stops the test if the image was not found as stored; the next line would otherwise write
    // past the end.
    ASSERT_NE(at, bytes.end());
    *at ^= 0xff;
    // One byte had all its bits flipped, so it cannot have kept its value. The index is untouched,
    // so the bundle opens and the damage shows when the texture is read.
    auto bundle = AssetBundle::LoadFromMemory(bytes);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->LoadAsset<Texture2D>("s"), nullptr);
    ASSERT_EQ(log.Count(LogType::Error), 1);
    EXPECT_TRUE(log.Contains("is damaged"));
}

TEST_F(BadInput, MissingFilesAndPackageEntriesGiveNullAndOneLine) {
    // A sound archive without the entry asked for. The second path below gets as far as the
    // archive, while the third names an archive that does not exist.
    WriteZip(dir / "game.apk", {{"assets/other", "x"}});
    // The part before "!/" is the package file and the part after it is the entry inside.
    const std::string paths[] = {(dir / "none").string(), (dir / "game.apk").string() + "!/assets/assetbundle/none",
                                 (dir / "nozip").string() + "!/assets/x"};
    for (const auto& p : paths) {
        SCOPED_TRACE(p);
        log.Clear();
        EXPECT_EQ(AssetBundle::LoadFromFile(p), nullptr);
        EXPECT_EQ(log.Count(LogType::Error), 1);
        EXPECT_TRUE(log.Contains("Unable to open the asset bundle"));
    }
}

TEST_F(BadInput, ASecondBundleOfALoadedNameIsRefused) {
    const auto bytes = BundleBytes(SpriteBundle("rawassets/ui/x", "s"));
    auto first = AssetBundle::LoadFromMemory(bytes);
    ASSERT_TRUE(first);
    // The same bytes again: what clashes is the name inside the index, as no file is involved.
    EXPECT_EQ(AssetBundle::LoadFromMemory(bytes), nullptr);
    EXPECT_EQ(log.Count(LogType::Error), 1);
    EXPECT_TRUE(log.Contains("already loaded"));
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 1u);
    // The refusal must leave the first bundle working.
    EXPECT_TRUE(first->LoadAsset<Sprite>("s"));
}

TEST_F(BadInput, LoadsFromAnUnloadedBundleGiveNullAndOneLine) {
    auto bundle = LoadBundle(SpriteBundle("b", "s"));
    bundle->Unload(false);
    // The shared pointer still holds the object, so it may be called, but it no longer counts as
    // alive. Loads from it log an error and listing its names gives an empty list.
    EXPECT_FALSE(IsAlive(bundle));
    EXPECT_EQ(bundle->LoadAsset<Sprite>("s"), nullptr);
    EXPECT_EQ(log.Count(LogType::Error), 1);
    EXPECT_TRUE(bundle->GetAllAssetNames().empty());
}

TEST_F(BadInput, ReferenceIntoABundleNotLoadedStaysEmptyWithAWarning) {
    BundleWriter w("rawassets/ui/shop");
    w.AddJson(AssetKind::Template, "Shop",
              TemplateDoc(NodeDoc("Shop", {ComponentDoc("Probe", {{"sprite", AssetRef("frame", "rawassets/ui/common")}})})));
    auto shop = LoadBundle(w)->LoadAsset<GameObject>("Shop");
    // The template itself loads. A reference into another bundle that is not loaded leaves its
    // field null and warns, whereas a missing asset within the same bundle fails the whole load.
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->GetComponent<assettest::Probe>()->sprite, nullptr);
    EXPECT_EQ(log.Count(LogType::Error), 0);
    EXPECT_EQ(log.Count(LogType::Warning), 1);
    EXPECT_TRUE(log.Contains("rawassets/ui/common"));
}

TEST_F(BadInput, WriterRefusesBundlesItCannotNameOrIndex) {
    std::string error;
    std::vector<uint8_t> out;
    // A bundle without a name is refused even before it holds any asset.
    EXPECT_FALSE(BundleWriter("").WriteToMemory(out, &error));
    BundleWriter twice("b");
    twice.Add(AssetKind::Text, "Name", "1");
    // Differs from the first in case alone, which the writer treats as the same name, just as the
    // reader does.
    twice.Add(AssetKind::Text, "name", "2");
    EXPECT_FALSE(twice.WriteToMemory(out, &error));
    EXPECT_NE(error.find("two of the text 'name'"), std::string::npos) << error;
    BundleWriter nameless("b");
    nameless.Add(AssetKind::Text, "", "1");
    EXPECT_FALSE(nameless.WriteToMemory(out, &error));
}
