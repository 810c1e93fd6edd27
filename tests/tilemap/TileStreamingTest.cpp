// Cells set up and released with pooled tiles, the pool across layers and maps, SetTile, and
// the component's LoadMap keeping the current map whole when a new one fails.
#include <gtest/gtest.h>

#include <algorithm>

#include "TmxFixture.h"
#include "engine/Transform.h"
#include "presentation/Map.h"

namespace {

using namespace tmxfixture;
using Tessmap::Map;
using Tessmap::Tile;

// The tile pool and the sorting layers are static state, so they are reset around each test. The
// parent object and the loaders are members and therefore new for each test.
class TileStreaming : public ::testing::Test {
protected:
    void SetUp() override {
        // Checks on the pool's size, front and back count from an empty pool.
        Tile::SetCache(nullptr);
        // The names equal those of the map layers, and the tests read them back as the renderers'
        // sortingLayerName.
        engine::SortingLayer::SetLayers({"Default", "Ground", "Deco"});
    }
    void TearDown() override { engine::SortingLayer::SetLayers({}); }

    // Ground fills every cell of 10 x 10 with tile 1; Deco has tile 2 where x == y.
    std::shared_ptr<Map> TwoLayers(const std::string& decoExtra = "", int w = 10, int h = 10) {
        std::vector<uint32_t> ground(static_cast<std::size_t>(w * h), 1), deco(static_cast<std::size_t>(w * h), 0);
        // Cells are stored row by row, so the diagonal cell (i, i) is at i + i * w; with w = 10,
        // cell (3, 3) is index 33. The smaller side bounds the loop so that a map that isn't
        // square stays inside the vector.
        for (int i = 0; i < std::min(w, h); ++i) deco[static_cast<std::size_t>(i + i * w)] = 2;
        // decoExtra is pasted into Deco's opening tag as it is, so it must begin with a space, as
        // in " visible=\"0\"".
        return Map::New(Text(MapXml(w, h, TileSet() + Layer("Ground", w, h, CsvData(ground)) +
                                          Layer("Deco", w, h, CsvData(deco), decoExtra))),
                        "Map/Town/town", parent, std::make_shared<engine::Material>(), 0, loaders.Texture(),
                        loaders.Sprite());
    }

    // The names come in child order, which lets a test check the order of creation as well as the
    // set of objects.
    static std::vector<std::string> ChildNames(const std::shared_ptr<engine::GameObject>& go) {
        std::vector<std::string> out;
        for (const auto& c : go->transform()->children()) out.push_back(c->gameObject()->GetName());
        return out;
    }

    std::shared_ptr<engine::GameObject> parent = engine::GameObject::Create("MapRoot");
    Loaders loaders;
};

TEST_F(TileStreaming, SetupMakesOneNamedTileObjectPerLayerAndCell) {
    auto map = TwoLayers();
    auto ground = map->GetTileLayer("Ground"), deco = map->GetTileLayer("Deco");
    map->SetupTile(3, 7);
    map->SetupTile(3, 3);
    map->SetupTile(3, 7);  // again: nothing more
    // Children appear in the order of the SetupTile calls, and the repeated (3, 7) adds none. Deco
    // has a value only on the diagonal, so (3, 7) leaves it empty.
    EXPECT_EQ(ChildNames(ground->LayerGameObject), (std::vector<std::string>{"Ground[3, 7]", "Ground[3, 3]"}));
    EXPECT_EQ(ChildNames(deco->LayerGameObject), std::vector<std::string>{"Deco[3, 3]"});
    auto t = ground->GetTile(3, 7);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->OriginalID, 1);
    EXPECT_NE(t, map->Tiles.at(1));  // a clone, not the prototype
    EXPECT_EQ(t->TileSprite, map->Tiles.at(1)->TileSprite);
    auto r = t->TileRenderer;
    EXPECT_EQ(r->sortingLayerName, "Ground");
    EXPECT_EQ(r->sortingOrder, 0);
    // A layer's sorting start is its index times the map height times 2; Deco is layer 1 of a map
    // 10 high, which gives 20, and Ground starts at 0.
    EXPECT_EQ(deco->GetTile(3, 3)->TileRenderer->sortingOrder, 1 * 10 * 2);
    EXPECT_EQ(r->sharedMaterial, map->Materials[0]);
    const auto s = t->TileGameObject->transform()->localScale();
    EXPECT_EQ(s.x, 1);
    EXPECT_EQ(s.y, 1);
    EXPECT_EQ(s.z, 0);
    const auto p = t->TileGameObject->transform()->localPosition();
    // The expected position fits x = width / 2 - 0.5 + (3 - 7) / 2 = 5 - 0.5 - 2 = 2.5 and y =
    // -0.5 - (3 + 7) / 4 = -3.
    EXPECT_FLOAT_EQ(p.x, 2.5f);
    EXPECT_FLOAT_EQ(p.y, -3.0f);
    // A cell that was not set up and a cell outside the layer both read as null, with no
    // exception.
    EXPECT_EQ(ground->GetTile(4, 4), nullptr);
    EXPECT_EQ(ground->GetTile(-1, 0), nullptr);
}

TEST_F(TileStreaming, OutsideCellsEmptyCellsAndInactiveLayers) {
    auto map = TwoLayers(" visible=\"0\"");
    auto ground = map->GetTileLayer("Ground"), deco = map->GetTileLayer("Deco");
    // Each pair leaves the map on one side only. 10 is the first column or row past the end of a
    // 10 x 10 map.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 1}, {10, 0}, {0, 10}, {0, -1}}) map->SetupTile(x, y);
    map->DestroyTile(-1, 1);
    EXPECT_EQ(ground->Tiles->Count(), 0u);
    map->SetupTile(2, 2);  // Deco is hidden: only Ground
    EXPECT_EQ(deco->Tiles->Count(), 0u);
    // Passing false also sets up layers that are not active, so the hidden Deco gets its tile at
    // (4, 4). The default call above skipped it.
    map->SetupTile(4, 4, false);
    EXPECT_NE(deco->GetTile(4, 4), nullptr);
    map->SetupTile(5, 6, false);  // Deco's value 0: stays empty
    EXPECT_EQ(deco->GetTile(5, 6), nullptr);
    // Ground received (2, 2), (4, 4) and (5, 6); the calls outside the map added nothing.
    EXPECT_EQ(ground->Tiles->Count(), 3u);
    // Cell values with flip flags match no tile.
    ground->Data[1] = 0x80000001u;
    // In a layer 10 cells wide, index 1 is cell (1, 0). The value is looked up whole, so the high
    // bit keeps it from matching tile 1.
    map->SetupTile(1, 0);
    EXPECT_EQ(ground->GetTile(1, 0), nullptr);
    // Data shorter than the layer (scripts can replace it): cells beyond it are empty.
    ground->Data.resize(5);
    // Cell (9, 9) is index 99, far past the five values left, and the set-up has to check this
    // before reading Data.
    map->SetupTile(9, 9);
    EXPECT_EQ(ground->GetTile(9, 9), nullptr);
}

TEST_F(TileStreaming, ReleasedTilesComeBackFromThePoolAcrossLayersAndMaps) {
    auto map = TwoLayers();
    auto ground = map->GetTileLayer("Ground"), deco = map->GetTileLayer("Deco");
    map->SetupTile(3, 3);
    auto g = ground->GetTile(3, 3), d = deco->GetTile(3, 3);
    auto gObject = g->TileGameObject, dObject = d->TileGameObject;
    map->DestroyTile(3, 3);
    EXPECT_FALSE(gObject->activeSelf());
    ASSERT_EQ(Tile::Cache()->size(), 2u);
    EXPECT_EQ(Tile::Cache()->front(), g);  // Ground first, then Deco
    map->SetupTile(3, 3);
    // The pool works first in, first out: Ground was released first and is set up first, so each
    // layer gets its own tile back. Taking from the back would swap the two.
    EXPECT_EQ(ground->GetTile(3, 3), g);
    EXPECT_EQ(g->TileGameObject, gObject);
    EXPECT_TRUE(gObject->activeSelf());
    EXPECT_EQ(deco->GetTile(3, 3), d);
    // Deco's tile reappears on another map's Ground, renamed, re-sorted and re-parented.
    deco->DestroyTile(3, 3);
    auto other = TwoLayers();
    auto otherGround = other->GetTileLayer("Ground");
    // The start is changed before any tile is set up, because a tile takes its sorting order at
    // set-up.
    other->GetLayer(0)->SortingOrderStart = 6;
    // Only Deco's tile is in the pool at this point, so this call must pick it up. Its IDs then
    // change from 2 to Ground's 1.
    otherGround->SetupTile(0, 5);
    EXPECT_EQ(otherGround->GetTile(0, 5), d);
    EXPECT_EQ(dObject->GetName(), "Ground[0, 5]");
    EXPECT_EQ(d->TileRenderer->sortingLayerName, "Ground");
    EXPECT_EQ(d->TileRenderer->sortingOrder, 6);
    EXPECT_EQ(dObject->transform()->parent(), otherGround->LayerGameObject->transform());
    EXPECT_EQ(d->OriginalID, 1);
    EXPECT_EQ(d->CurrentID, 1);
    // A pooled tile whose object died with its map gets a new object.
    map->DestroyTile(3, 3);
    // Ground's tile was pooled just before, but its game object is still a child of the old map
    // and dies with it. The pool keeps the tile itself, so the next set-up must notice the dead
    // object and make another.
    engine::Object::DestroyImmediate(map->MapObject);
    otherGround->SetupTile(1, 5);
    auto revived = otherGround->GetTile(1, 5);
    EXPECT_EQ(revived, g);
    EXPECT_TRUE(engine::IsAlive(revived->TileGameObject));
    EXPECT_NE(revived->TileGameObject, gObject);
}

TEST_F(TileStreaming, AnOpacityBelowOneTintsTheSharedMaterialOfEveryTile) {
    auto map = TwoLayers(" opacity=\"0.5\"");
    map->SetupTile(1, 2);
    // Cell (1, 2) is off the diagonal, so only Ground has produced a tile. The tint is applied
    // when a tile of the translucent layer is set up, not when the map loads.
    EXPECT_FALSE(map->Materials[0]->HasProperty("_Color"));
    map->SetupTile(2, 2);  // Deco has a tile here
    const auto c = map->Materials[0]->GetColor("_Color");
    EXPECT_FLOAT_EQ(c.a, 0.5f);
    // Ground's earlier tile uses the same material object, so Deco's tint reaches it as well.
    EXPECT_EQ(map->GetTileLayer("Ground")->GetTile(1, 2)->TileRenderer->sharedMaterial, map->Materials[0]);
}

TEST_F(TileStreaming, DestroyAllRecyclesLayerByLayerXOuterYInnerWithinTheMap) {
    // The layer is wider than the map: cells beyond the map's bounds stay set up.
    auto map = Map::New(Text(MapXml(3, 3, TileSet() + Layer("Ground", 5, 4, CsvData(std::vector<uint32_t>(20, 1))) +
                                          Layer("Deco", 3, 3, CsvData(std::vector<uint32_t>(9, 2))))),
                        "Map/Town/town", parent, nullptr, 0, loaders.Texture(), loaders.Sprite());
    auto ground = map->GetTileLayer("Ground"), deco = map->GetTileLayer("Deco");
    // The cells are set up out of order, so the release order checked below can come only from the
    // loops. Cell (4, 3) is the last of the 5 x 4 layer and lies outside the 3 x 3 map.
    const std::vector<std::pair<int, int>> order{{2, 0}, {0, 2}, {1, 1}, {0, 0}, {4, 3}};
    for (auto [x, y] : order) ground->SetupTile(x, y);
    deco->SetupTile(0, 1);
    map->DestroyAllTile();
    std::vector<std::string> pooled;
    // A pooled object keeps its name until it is reused, so the names reveal the release order.
    for (const auto& t : *Tile::Cache()) pooled.push_back(t->TileGameObject->GetName());
    EXPECT_EQ(pooled, (std::vector<std::string>{"Ground[0, 0]", "Ground[0, 2]", "Ground[1, 1]", "Ground[2, 0]",
                                                "Deco[0, 1]"}));
    EXPECT_NE(ground->GetTile(4, 3), nullptr);
    EXPECT_EQ(ground->Tiles->Count(), 1u);
}

TEST_F(TileStreaming, SetTileReplacesClearsAndRefuses) {
    auto map = TwoLayers();
    auto ground = map->GetTileLayer("Ground");
    ground->SetupTile(1, 1);
    auto t = ground->GetTile(1, 1);
    // The position floors to (1, 1). The tile already there is kept: its sprite and CurrentID
    // change while OriginalID still holds the value from the map data.
    EXPECT_TRUE(ground->SetTileF(1.7f, 1.2f, 3));
    EXPECT_EQ(ground->GetTile(1, 1), t);
    EXPECT_EQ(t->CurrentID, 3);
    EXPECT_EQ(t->OriginalID, 1);
    EXPECT_EQ(t->TileRenderer->sprite, map->Tiles.at(3)->TileSprite);
    EXPECT_TRUE(ground->SetTile(0, 0, 2));  // an empty cell gets a new tile
    EXPECT_EQ(ground->GetTile(0, 0)->OriginalID, 2);
    // The tile set covers IDs 1 to 3, so 99 matches no tile and the call is refused.
    EXPECT_FALSE(ground->SetTile(0, 0, 99));
    EXPECT_FALSE(ground->SetTileF(-0.5f, 0, 2));  // floored to -1: outside
    // An ID of -1 clears the cell and counts as success; the tile goes to the back of the pool.
    EXPECT_TRUE(ground->SetTile(1, 1, -1));
    EXPECT_EQ(ground->GetTile(1, 1), nullptr);
    EXPECT_EQ(Tile::Cache()->back(), t);
    EXPECT_TRUE(ground->SetTile(2, 0, 1, map->TileSets[0]));
    ground->MakeUniqueTiles = false;
    // Tile 2 exists and the cell is occupied, so the refusal comes from MakeUniqueTiles alone.
    EXPECT_FALSE(ground->SetTile(2, 0, 2));
    // Property readers of a cell without a tile.
    EXPECT_EQ(ground->GetProperty(5, 5, "kind"), "");
    EXPECT_FALSE(ground->HasPropertyValue(5, 5, "kind", ""));
}

TEST_F(TileStreaming, LoadMapReplacesTheMapOnlyWhenTheNewOneIsWhole) {
    auto root = engine::GameObject::Create("TiledMap");
    // Loading multiplies the scale by the tile width: 2 * 64 = 128.
    root->transform()->SetLocalScale({2, 2, 2});
    auto component = root->AddComponent<Orv::TiledMapComponent>();
    const std::string good = MapXml(4, 4, TileSet() + Layer("Ground", 4, 4, CsvData(std::vector<uint32_t>(16, 1))));
    component->LoadMapFrom(Text(good, "first"), "Map/Town/first", loaders.Texture(), loaders.Sprite());
    auto first = component->tiledMap;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(root->transform()->localScale().x, 128);
    EXPECT_EQ(root->transform()->position().z, 100);
    first->SetupTile(0, 0);
    // A bad document and a missing text keep the current map whole and current.
    EXPECT_THROW(component->LoadMapFrom(Text("<map", "bad"), "Map/Town/bad", loaders.Texture(), loaders.Sprite()),
                 std::runtime_error);
    EXPECT_THROW(component->LoadMapFrom(nullptr, "Map/Town/none", loaders.Texture(), loaders.Sprite()), std::runtime_error);
    EXPECT_EQ(component->tiledMap, first);
    EXPECT_TRUE(engine::IsAlive(first->MapObject));
    // The failed loads must also leave no half-built map object under the component.
    EXPECT_EQ(ChildNames(root), std::vector<std::string>{"first"});
    EXPECT_EQ(root->transform()->localScale().x, 128);
    // A reload starts from the first scale.
    component->LoadMapFrom(Text(MapXml(4, 4, TileSet()), "second"), "Map/Town/second", loaders.Texture(), loaders.Sprite());
    // The old map object is gone as soon as LoadMapFrom returns, with no frame stepped in between.
    EXPECT_FALSE(engine::IsAlive(first->MapObject));
    EXPECT_EQ(ChildNames(root), std::vector<std::string>{"second"});
    // Scaling from the current value would have given 128 * 64 = 8192.
    EXPECT_EQ(root->transform()->localScale().x, 128);
}

}  // namespace
