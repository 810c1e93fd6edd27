// Map objects from "mapObject.json": parsing, placing and pooling per cell, blocked cells, the
// vector and rectangle texts, and the designer exports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "AppHarness.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "engine/Camera.h"
#include "engine/Transform.h"
#include "engine/assets/Texture2D.h"
#include "files/FileUtils.h"
#include "presentation/Map.h"
#include "presentation/MapObjectScript.h"

namespace {

using Orv::MapObjectScript;
using Json = nlohmann::json;

// Drives MapObjectScript over a small scene and JSON files written to disk, then reads the outcome
// from the layer's children, the pool count or the captured log. A test writes records, calls
// Parse, and then calls SetupObject or DestroyObject with a cell index. Parse has to come first,
// because SetupObject on an index without records places nothing yet still marks it. The scene is
// a root holding a 10 x 10 map with the object layer below it; blocked cells and exported indices
// are worked out from that map's width. The text and JSON conversions are tested without a scene.
class MapObjects : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(Dir());
        Orv::FileUtils::Instance()->AddSearchPath(Dir().string() + "/", true);
        auto map = std::make_shared<Tessmap::Map>();
        map->Width = 10;
        map->Height = 10;
        root->AddComponent<Orv::TiledMapComponent>()->tiledMap = map;
        layerObject->transform()->SetParent(root->transform(), false);
        texture->SetName("house");
        // 64 pixels at 64 pixels per unit with a centred pivot: an unscaled object reaches half a
        // unit to each side of its position, which the blocked-cell and export numbers below rely
        // on.
        sprite = engine::Sprite::Create(texture, {0, 0, 64, 64}, {0.5f, 0.5f}, 64);  // 1 x 1 units
        mos = layerObject->AddComponent<MapObjectScript>();
        mos->objectLayer = layerObject->transform();
        mos->addSprite = sprite;
    }

    // Files are read from disk only inside the writable data folder.
    std::filesystem::path Dir() const { return std::filesystem::path(harness.Writable()) / "maps"; }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a test calls Parse.
    void Write(const std::string& name, const std::string& text) { std::ofstream(Dir() / name) << text; }

    // Builds one record with the same text for on and tn and no rotation. lp is the position as
    // text, mi the cell index that SetupObject looks up, so the defaults only need overriding for
    // order, active state or scale.
    static Json Record(const std::string& tn, const std::string& lp, int mi, int so = 0, bool af = true,
                       const std::string& ls = "(1.0, 1.0, 1.0)") {
        return {{"on", tn}, {"tn", tn}, {"lp", lp}, {"lr", "(0.0, 0.0, 0.0)"}, {"ls", ls}, {"so", so}, {"af", af}, {"mi", mi}};
    }
    void WriteRecords(const std::vector<Json>& records, const std::string& name = "mapObject.json") {
        // The one pair inside the outer braces makes nlohmann::json build an object with the key
        // "mapObjects", not an array.
        Write(name, Json{{"mapObjects", records}}.dump());
    }

    // Names in sibling order. Inactive children are listed too, so pooled objects still show up
    // here.
    std::vector<std::string> Children() const {
        std::vector<std::string> out;
        for (const auto& c : layerObject->transform()->children()) out.push_back(c->gameObject()->GetName());
        return out;
    }

    // Declared first so that it is constructed before the game objects and the texture below and
    // destroyed after them.
    testsupport::AppHarness harness{{}, false};
    std::shared_ptr<engine::GameObject> root = engine::GameObject::Create("TiledMap");
    std::shared_ptr<engine::GameObject> layerObject = engine::GameObject::Create("ObjectLayer");
    std::shared_ptr<engine::Texture2D> texture = std::make_shared<engine::Texture2D>(64, 64);
    std::shared_ptr<engine::Sprite> sprite;
    std::shared_ptr<MapObjectScript> mos;
};

TEST(MapObjectTexts, VectorAndRectangleTexts) {
    // Three leading numbers are enough, with or without brackets and spaces, and a fourth is
    // ignored. One bad component makes the whole vector zero: "(a, 2.0, 0.0)" does not keep its 2.
    // Exponents and nan are refused although they are usual float texts.
    const std::vector<std::pair<std::string, engine::Vector3>> cases{
        {"(1.5, 2.0, 0.0)", {1.5f, 2, 0}},
        {" ( 1.5 ,2, -3.25 ) ", {1.5f, 2, -3.25f}},
        {"1,2,3,4", {1, 2, 3}},
        {"(1.5, 2.0)", {}},
        {"(a, 2.0, 0.0)", {}},
        {"(1e3, 2.0, 0.0)", {}},
        {"", {}},
        {"(nan, 1, 1)", {}},
    };
    for (const auto& [text, v] : cases) {
        const auto p = Orv::ParseVectorText(text);
        // Exact comparison works because values such as 1.5 and -3.25 have exact binary forms.
        EXPECT_EQ(p.x, v.x) << text;
        EXPECT_EQ(p.y, v.y) << text;
        EXPECT_EQ(p.z, v.z) << text;
    }
    EXPECT_EQ(Orv::VectorText({1.5f, 2, 0}), "(1.5, 2.0, 0.0)");
    // -0.25 lies exactly between two one-decimal texts and goes to the even digit, giving -0.2;
    // 2.125 becomes 2.12 below for the same reason.
    EXPECT_EQ(Orv::VectorText({-0.25f, 10, 3.04f}), "(-0.2, 10.0, 3.0)");
    EXPECT_EQ(Orv::RectText({0, 0, 0, 0}), "(x:0.00, y:0.00, width:0.00, height:0.00)");
    EXPECT_EQ(Orv::RectText({-1.5f, 2.125f, 3, 0.5f}), "(x:-1.50, y:2.12, width:3.00, height:0.50)");
}

TEST(MapObjectTexts, ReadingToleratesWrongTypesAndNullEntries) {
    auto data = Orv::ReadMapObjectData(R"j({"mapObjects":[null,{"tn":5,"so":"x","af":1,"mi":7,"lp":"(1.0, 2.0, 3.0)"},3]})j");
    ASSERT_TRUE(data);
    // Entries that are not objects keep their place as null pointers, so code walking the list has
    // to check for null.
    ASSERT_EQ(data->mapObjects.size(), 3u);
    EXPECT_EQ(data->mapObjects[0], nullptr);
    EXPECT_EQ(data->mapObjects[2], nullptr);
    const auto& o = *data->mapObjects[1];
    // A value of the wrong type leaves the field at its default instead of failing the record: the
    // number 5 is no text for tn, "x" no number for so, and 1 no boolean for af. The valid mi
    // beside them is still read.
    EXPECT_EQ(o.tn, "");
    EXPECT_EQ(o.so, 0);
    EXPECT_FALSE(o.af);
    EXPECT_EQ(o.mi, 7);
    // Here the whole text is refused: no JSON, a root that is not an object, "mapObjects" that is
    // not an array, and the key absent.
    for (const char* bad : {"not json", "[]", R"j({"mapObjects":{}})j", R"j({"other":[]})j"})
        EXPECT_FALSE(Orv::ReadMapObjectData(bad)) << bad;
    Orv::MapObjectData out;
    auto rec = std::make_shared<Orv::MapObject>();
    rec->on = "a";
    rec->so = 3;
    out.mapObjects = {rec};
    // The exact text fixes the field order and shows that fields left at their defaults are
    // written too.
    EXPECT_EQ(Orv::WriteMapObjectData(out),
              R"j({"mapObjects":[{"on":"a","tn":"","lp":"","lr":"","ls":"","so":3,"af":false,"mi":0}]})j");
}

TEST_F(MapObjects, SetupPlacesTheCellsObjectsAndDestroyPoolsThem) {
    // 4123 lies beyond the 100 cells of the map, yet its objects are placed: the index is a lookup
    // key, and the position comes from lp.
    WriteRecords({Record("house", "(1.5, 2.0, 0.0)", 4123), Record("tree", "(0.0, 0.0, 0.0)", 4123, 7, false),
                  Record("rock", "(2.0, 2.0, 0.0)", 5)});
    mos->Parse(std::nullopt);
    mos->SetupObject(4123);
    EXPECT_EQ(Children(), (std::vector<std::string>{"house", "tree"}));
    auto house = layerObject->transform()->GetChild(0)->gameObject();
    EXPECT_TRUE(house->activeSelf());
    // The record's so is 0, and the order is then computed; the tree's 7 is used as it stands.
    EXPECT_EQ(house->GetComponent<engine::SpriteRenderer>()->sortingOrder, 2470);
    EXPECT_EQ(house->GetComponent<engine::SpriteRenderer>()->sprite, sprite);  // the fallback sprite
    EXPECT_FLOAT_EQ(house->transform()->localPosition().x, 1.5f);
    auto tree = layerObject->transform()->GetChild(1)->gameObject();
    EXPECT_FALSE(tree->activeSelf());
    EXPECT_EQ(tree->GetComponent<engine::SpriteRenderer>()->sortingOrder, 7);
    mos->SetupObject(4123);  // once only
    EXPECT_EQ(layerObject->transform()->childCount(), 2);
    mos->DestroyObject(99);  // never set up
    mos->DestroyObject(4123);
    EXPECT_FALSE(house->activeSelf());
    // Pooled objects are deactivated but remain children of the layer, so the child count is still
    // 2 here.
    EXPECT_EQ(mos->pooledCount(), 2u);
    mos->SetupObject(5);  // the pool's head comes back, renamed and active
    EXPECT_EQ(house->GetName(), "rock");
    EXPECT_TRUE(house->activeSelf());
    mos->SetupObject(4123);
    // Cell 4123 needs two objects while the pool holds one, since the rock took the other. One is
    // reused and one created, which makes 3 children.
    EXPECT_EQ(layerObject->transform()->childCount(), 3);
}

TEST_F(MapObjects, PlacedObjectsKeepFileOrderAmongTheLayersChildren) {
    WriteRecords({Record("A", "(0.0, 0.0, 0.0)", 1), Record("B", "(0.0, 0.0, 0.0)", 2), Record("C", "(0.0, 0.0, 0.0)", 3)});
    mos->Parse(std::string("mapObject.json"));
    mos->SetupObject(1);
    mos->SetupObject(3);
    mos->SetupObject(2);
    // B is placed last but its record lies between the others, so it has to be inserted between A
    // and C instead of appended.
    EXPECT_EQ(Children(), (std::vector<std::string>{"A", "B", "C"}));
    // Pooled objects too: release B and C, then place C and B again.
    mos->DestroyObject(2);
    mos->DestroyObject(3);
    mos->DestroyObject(1);
    // The cells return in another order than they were released, so a reused object can take over
    // another record's name. Its sibling place must therefore come from the new record, not from
    // where it stood before.
    mos->SetupObject(3);
    mos->SetupObject(1);
    mos->SetupObject(2);
    std::vector<std::string> active;
    for (const auto& c : layerObject->transform()->children())
        if (c->gameObject()->activeSelf()) active.push_back(c->gameObject()->GetName());
    EXPECT_EQ(active, (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(MapObjects, BlockedCellsFollowTheSpriteRectanglesAndAreCached) {
    // Cell (3, 7) of a 10-wide map has its centre at (2.5, -3.0); a 1 x 1 object at (3.0, -3.0)
    // has its left edge on it.
    WriteRecords({Record("house", "(3.0, -3.0, 0.0)", 1), Record("bush", "(0.5, -2.5, 0.0)", 2),
                  Record("ghost", "(4.5, -0.5, 0.0)", 3, 0, false)});
    // Matched by object name; the bush is active and covers a cell centre, so nothing but this
    // list keeps that cell free.
    mos->noBlock = {"bush"};
    mos->Parse(std::nullopt);
    // Storing this false would make the same query fail to see the house once it is placed.
    EXPECT_FALSE(mos->IsObjectGrid(3, 7));  // nothing active yet: not cached
    mos->SetupObject(1);
    mos->SetupObject(2);
    mos->SetupObject(3);
    // The house spans x from 2.5 to 3.5, and the cell centre is at 2.5, so a point on the edge
    // counts as covered.
    EXPECT_TRUE(mos->IsObjectGrid(3, 7));
    EXPECT_FALSE(mos->IsObjectGrid(0, 0));  // centre (4.5, -0.5): only the inactive ghost
    // The centre is x = 0 + 5 - 4 - 0.5 = 0.5 and y = -0.5 - 2 = -2.5, exactly the bush's
    // position.
    EXPECT_FALSE(mos->IsObjectGrid(0, 8));  // the bush never blocks
    mos->DestroyObject(1);
    EXPECT_TRUE(mos->IsObjectGrid(3, 7));  // cached
    layerObject->SetActive(false);
    // The layer's active state takes precedence over the cached true.
    EXPECT_FALSE(mos->IsObjectGrid(3, 7));
}

TEST_F(MapObjects, MissingFilesAndTheSameFileTwice) {
    testsupport::LogCapture log;
    mos->Parse(std::string("absent.json"));
    EXPECT_TRUE(log.Has(engine::LogType::Error, "MapObject Parse error"));
    Write("empty.json", "");
    log.Clear();
    mos->Parse(std::string("empty.json"));
    // An existing but empty file ends in the same error as an absent one.
    EXPECT_TRUE(log.Has(engine::LogType::Error, "MapObject Parse error"));
    mos->SetupObject(1);  // only marks the index
    EXPECT_EQ(layerObject->transform()->childCount(), 0);
    WriteRecords({Record("house", "(0.0, 0.0, 0.0)", 1)});
    mos->Parse(std::nullopt);
    // The house appears although index 1 was marked before, so a successful Parse clears the
    // marks.
    mos->SetupObject(1);
    WriteRecords({Record("tree", "(0.0, 0.0, 0.0)", 1)});
    // Parsing again drops the tracking of placed objects even though the records stay. That is why
    // the next DestroyObject leaves the house active and the next SetupObject adds a second one.
    mos->Parse(std::nullopt);  // same file: the first parse's records stay
    mos->DestroyObject(1);     // the placed house is no longer tracked
    EXPECT_TRUE(layerObject->transform()->GetChild(0)->gameObject()->activeSelf());
    mos->SetupObject(1);
    EXPECT_EQ(Children(), (std::vector<std::string>{"house", "house"}));
}

TEST_F(MapObjects, AnUnsetObjectLayerIsAClearError) {
    mos->objectLayer = nullptr;
    EXPECT_THROW(mos->SetupObject(1), std::runtime_error);
    EXPECT_THROW(mos->IsObjectGrid(0, 0), std::runtime_error);
    mos->Export();  // the designer tools do nothing
}

TEST_F(MapObjects, ExportsWriteIntoTheDesignerFolderOnly) {
    testsupport::LogCapture log;
    ::unsetenv("ORV_DESIGNER_DIR");
    // mi is 0 in the file but 71 in the export: the index is recomputed from the object's
    // position, not copied from the record.
    WriteRecords({Record("house", "(1.5, -3.0, 0.0)", 0, 9, true, "(2.0, 1.0, 1.0)")});
    mos->Parse(std::nullopt);
    mos->SetupObject(0);
    mos->Export();
    // Without the variable, Export reports this and does not throw.
    EXPECT_TRUE(log.Contains("ORV_DESIGNER_DIR is not set"));
    testsupport::TempDir designer;
    ::setenv("ORV_DESIGNER_DIR", designer.str().c_str(), 1);
    mos->Export();
    mos->ServerExport();
    std::ifstream client(designer / "StreamingAssets/mapObject.json"), server(designer / "Server/mapObject.json");
    std::string clientText((std::istreambuf_iterator<char>(client)), {}), serverText((std::istreambuf_iterator<char>(server)), {});
    // mi of (1.5, -3.0) on a 10-wide map: X = 8, a = 7, b = 1, 1 + 7 x 10.
    EXPECT_EQ(clientText, R"j({"mapObjects":[{"on":"house","tn":"house","lp":"(1.5, -3.0, 0.0)","lr":"(0.0, 0.0, 0.0)",)j"
                          R"j("ls":"(2.0, 1.0, 1.0)","so":9,"af":true,"mi":71}]})j");
    // The 1 x 1 sprite scaled by (2, 1) is 2 wide and 1 high. Around (1.5, -3.0) its lower left
    // corner is (1.5 - 1, -3.0 - 0.5), which is (0.50, -3.50).
    EXPECT_EQ(serverText, R"j({"mapObjects":[{"or":"(x:0.50, y:-3.50, width:2.00, height:1.00)"}]})j");
    // A name that leaves the folder is refused.
    mos->fileName = "../escape.json";
    log.Clear();
    mos->Export();
    EXPECT_TRUE(log.Contains("leaves its folder"));
    EXPECT_FALSE(std::filesystem::exists(designer.path().parent_path() / "escape.json"));
    ::unsetenv("ORV_DESIGNER_DIR");
}

TEST_F(MapObjects, AutoAddPutsAnObjectUnderTheMainCamerasCorner) {
    // Without a main camera: the layer's origin.
    mos->AutoAdd();
    ASSERT_EQ(Children().size(), 1u);
    auto first = layerObject->transform()->children()[0];
    EXPECT_EQ(first->gameObject()->GetName(), "object");
    EXPECT_TRUE(first->localPosition() == engine::Vector3(0, 0, 0));
    auto cameraObject = engine::GameObject::Create("Main");
    // The tag is what marks this camera as the main one.
    cameraObject->tag = "MainCamera";
    auto camera = cameraObject->AddComponent<engine::Camera>();
    camera->orthographic = true;
    cameraObject->transform()->SetPosition({3, 4, -10});
    layerObject->transform()->SetPosition({1, 1, 5});
    mos->AutoAdd();
    ASSERT_EQ(Children().size(), 2u);
    auto added = layerObject->transform()->children()[1];
    const auto corner = camera->ScreenToWorldPoint({0, 0, 0});
    const auto expected = layerObject->transform()->InverseTransformPoint(corner);
    EXPECT_NEAR(added->localPosition().x, expected.x, 1e-4);
    EXPECT_NEAR(added->localPosition().y, expected.y, 1e-4);
    // Camera and layer lie 15 apart in depth, but the new object is put in the layer's own plane.
    EXPECT_EQ(added->localPosition().z, 0);
    EXPECT_LT(added->localPosition().x, 2);  // left of the camera's centre, which is 2 right of the layer
    auto r = added->gameObject()->GetComponent<engine::SpriteRenderer>();
    EXPECT_EQ(r->sprite, sprite);
    EXPECT_EQ(r->sortingOrder, mos->addSortingOrder);
    // Removes the tagged camera at once so that it cannot serve as main camera in a later test.
    engine::Object::DestroyImmediate(cameraObject);
}

}  // namespace
