// LoadMap through real content: the TMX text asset, the tile-set texture and the atlas of tile
// sprites built into bundles by the content builder, read by the booted application's asset
// facade.
#include <gtest/gtest.h>

#include "../assets/FacadeContent.h"
#include "AppHarness.h"
#include "BundleFixture.h"
#include "LogCapture.h"
#include "TmxFixture.h"
#include "engine/Transform.h"
#include "presentation/Map.h"

namespace {

using facadetest::Bytes;
using testsupport::AssetRef;
using testsupport::Json;

// An isometric 4 x 4 map of two tiles from the atlas "Map/Town/town_tiles!Altas", an image
// layer, an object group and a bad second map.
std::map<std::string, std::string> Package() {
    testsupport::TempDir dir;
    auto write = [&](const std::string& rel, const std::string& bytes) { dir.Write("src/" + rel, bytes); };
    std::vector<uint32_t> ground(16, 1), deco(16, 0);
    deco[5] = 2;
    write("Map/Town/town.tmx",
          tmxfixture::MapXml(4, 4,
                             tmxfixture::TileSet(1, 2) + tmxfixture::Layer("Ground", 4, 4, tmxfixture::Base64Data(ground, "zlib")) +
                                 "<objectgroup name=\"Things\"><object id=\"1\" name=\"well\" x=\"32\" y=\"32\" "
                                 "width=\"32\" height=\"32\"/></objectgroup>" +
                                 tmxfixture::Layer("Deco", 4, 4, tmxfixture::CsvData(deco)) +
                                 "<imagelayer name=\"Sky\"><image source=\"sky.png\"/></imagelayer>"));
    write("Map/Town/broken.tmx", "<map width=\"4\"");
    write("Map/Town/town_tiles.png", Bytes(testsupport::MakePng(128, 32)));
    write("Map/Town/sky.png", Bytes(testsupport::MakePng(32, 16)));
    for (const char* name : {"road_00", "road_01"})
        write(std::string("Map/Town/town_tiles!Altas.bundle/") + name + ".png", Bytes(testsupport::MakePng(64, 32)));
    const Json list = Json::array({{{"name", "road_00"}, {"sprite", AssetRef("road_00", "", "sprite")}},
                                   {{"name", "road_01"}, {"sprite", AssetRef("road_01", "", "sprite")}}});
    write("Map/Town/town_tiles!Altas.bundle/town_tiles.template.json",
          Json{{"root", {{"name", "town_tiles"}, {"components", Json::array({{{"type", "SpritesContainer"},
                                                                                {"fields", {{"spriteList", list}}}}})}}}}
              .dump());
    facadetest::Build((dir / "src").string(), (dir / "out").string());
    auto files = facadetest::FilesBelow(dir / "out");
    files["Lua64/App/Main.lua"] = "function Main() end";
    return files;
}

TEST(TileMapBundles, LoadMapReadsTheMapItsAtlasAndItsImagesFromBundles) {
    testsupport::AppHarness app(Package());
    Tessmap::Tile::SetCache(nullptr);
    auto root = engine::GameObject::Create("TiledMap");
    auto component = root->AddComponent<Orv::TiledMapComponent>();
    component->materialDefaultFile = std::make_shared<engine::Material>("Tiles");
    component->LoadMap("Map/Town/town");
    auto map = component->tiledMap;
    ASSERT_TRUE(map);
    EXPECT_EQ(map->MapName, "town");
    ASSERT_EQ(map->Layers.size(), 4u);
    EXPECT_EQ(map->MapObject->transform()->childCount(), 4);
    // One tile set, its texture from the content, its sprites from the atlas, renamed.
    ASSERT_EQ(map->TileSets.size(), 1u);
    ASSERT_TRUE(map->TileSets[0]->Texture);
    EXPECT_EQ(map->TileSets[0]->Texture->width(), 128);
    ASSERT_EQ(map->Tiles.size(), 2u);
    EXPECT_EQ(map->Tiles.at(1)->TileSprite->GetName(), "1");
    EXPECT_EQ(map->Tiles.at(2)->TileSprite->texture()->width(), 64);
    EXPECT_EQ(map->Materials[0]->GetTexture("_MainTex"), map->TileSets[0]->Texture);
    // The image layer's texture, and the component object's scale and place.
    auto sky = std::dynamic_pointer_cast<Tessmap::ImageLayer>(map->GetLayer(std::string("Sky")));
    ASSERT_TRUE(sky && sky->Texture);
    EXPECT_EQ(sky->Texture->width(), 32);
    EXPECT_TRUE(root->transform()->localScale() == engine::Vector3(64, 64, 64));
    EXPECT_TRUE(root->transform()->position() == engine::Vector3(0, 0, 100));
    // Cells stream from the bundled sprites.
    map->SetupTile(1, 1);
    auto deco = map->GetTileLayer("Deco")->GetTile(1, 1);
    ASSERT_TRUE(deco);
    EXPECT_EQ(deco->OriginalID, 2);
    EXPECT_EQ(deco->TileRenderer->sprite, map->Tiles.at(2)->TileSprite);
    ASSERT_TRUE(map->GetTileLayer("Ground")->GetTile(1, 1));
    // Colliders for the bundled map's objects.
    EXPECT_EQ(map->GenerateCollidersFromLayer("Things").size(), 1u);

    // A missing map and a broken one raise and leave this map whole and current.
    EXPECT_THROW(component->LoadMap("Map/Town/none"), std::runtime_error);
    EXPECT_THROW(component->LoadMap("Map/Town/broken"), std::runtime_error);
    EXPECT_EQ(component->tiledMap, map);
    EXPECT_TRUE(engine::IsAlive(map->MapObject));
    EXPECT_TRUE(map->GetTileLayer("Deco")->GetTile(1, 1));
    map->DestroyAllTile();
}

}  // namespace
