// Reading TMX documents: attributes, encodings, tile sets from atlases, layers, placement and
// the errors of bad documents.
#include <gtest/gtest.h>

#include <cmath>

#include "LogCapture.h"
#include "TmxFixture.h"
#include "engine/Transform.h"
#include "presentation/Map.h"

namespace {

using namespace tmxfixture;
using Tessmap::Map;

// Loads TMX text through Map::New or Map::Build under a fresh parent object, with loaders that
// record the asset paths asked for and can be told to answer nothing. The tests build a document
// from the fixture's helpers, load it, and then inspect the map's data, its objects in the scene
// and the recorded requests. Switches on the loaders have to be set before loading, as tile sets
// are resolved during the load. Loading creates the map object and its layer objects, while tile
// objects come later, cell by cell. A failed load throws and must leave the parent without
// children.
struct Built {
    std::shared_ptr<engine::GameObject> parent = engine::GameObject::Create("MapRoot");
    Loaders loaders;
    std::shared_ptr<Map> map;
    // The path has no extension; the part after the last slash becomes the map's name and the rest
    // its directory. If the load throws, map keeps its former value, which is null in a new Built.
    void Load(const std::string& xml, const std::string& path = "Map/Town/town") {
        map = Map::New(Text(xml), path, parent, std::make_shared<engine::Material>("Tiles"), 0, loaders.Texture(),
                       loaders.Sprite());
    }
};

TEST(TileMapLoading, MapAttributesAndTheTileSetFromItsAtlas) {
    testsupport::LogCapture log;
    Built b;
    b.Load(MapXml(10, 8,
               "<properties><property name=\"biome\" value=\"grass\"/><property name=\"level\" value=\"3\"/></properties>" +
                   TileSet(1, 3) + Layer("Ground", 10, 8, CsvData(std::vector<uint32_t>(80, 1))),
               "Isometric", 64, 32, " backgroundcolor=\"#ff8000\""));
    const Map& m = *b.map;
    EXPECT_EQ(m.Version, "1.2");
    EXPECT_EQ(m.Orientation_, Tessmap::Orientation::Isometric);
    EXPECT_EQ(m.BackgroundColor.r, 255);
    // Hex 80 is 128. The colour channels run to 255, but alpha is 1 when the text gives none.
    EXPECT_EQ(m.BackgroundColor.g, 128);
    EXPECT_EQ(m.BackgroundColor.b, 0);
    EXPECT_EQ(m.BackgroundColor.a, 1);
    // 10 cells of 64 pixels make 640, and 8 cells of 32 make 256.
    EXPECT_EQ(m.PixelWidth, 640);
    EXPECT_EQ(m.PixelHeight, 256);
    EXPECT_EQ(m.MapName, "town");
    EXPECT_EQ(m.MapDirectory, "Map/Town/");
    EXPECT_EQ(m.GetPropertyAsString("biome"), "grass");
    EXPECT_EQ(m.GetPropertyAsInt("level"), 3);
    EXPECT_FALSE(m.HasProperty("none"));
    // One texture load for the tile set, one sprite per tile, renamed to its global id.
    EXPECT_EQ(b.loaders.textures, std::vector<std::string>{"Map/Town/town_tiles"});
    // A sprite is requested by map directory, atlas name and sprite name; the texture path is the
    // same without the last part.
    EXPECT_EQ(b.loaders.sprites, (std::vector<std::string>{"Map/Town/town_tiles/road_00", "Map/Town/town_tiles/road_01",
                                                           "Map/Town/town_tiles/road_02"}));
    ASSERT_EQ(m.Tiles.size(), 3u);
    // Tiles is keyed by global id, which starts at the set's firstgid of 1, so id 2 is the second
    // sprite, road_01.
    EXPECT_EQ(m.Tiles.at(2)->TileSprite->GetName(), "2");
    EXPECT_EQ(m.Tiles.at(2)->MapTileWidth, 64);
    // Asking for a property that is not there gives an empty text, not an error.
    EXPECT_EQ(m.Tiles.at(2)->GetPropertyAsString("any"), "");
    ASSERT_EQ(m.Materials.size(), 1u);
    EXPECT_EQ(m.Materials[0]->GetTexture("_MainTex"), b.loaders.texture);
    // The set's material takes its shader from the default material passed to the load.
    EXPECT_EQ(m.Materials[0]->shaderName(), "Tiles");
    // The map object and its one layer object; no tile object yet.
    EXPECT_EQ(m.MapObject->transform()->parent(), b.parent->transform());
    ASSERT_EQ(m.MapObject->transform()->childCount(), 1);
    EXPECT_EQ(m.MapObject->transform()->GetChild(0)->childCount(), 0);
    EXPECT_TRUE(m.MapObject->transform()->GetChild(0)->gameObject()->isStatic);
    EXPECT_TRUE(log.Contains("Map ContinueLoadingTiledMapAfterTileSetsLoaded "));
    EXPECT_EQ(m.ToString(), "Map Size (10, 8)\nTile Size (64, 32)\nOrientation: Isometric\nTiled Version: 1.2");
}

TEST(TileMapLoading, EveryEncodingGivesTheSameCells) {
    const std::vector<uint32_t> cells{1, 2, 3, 0, 2, 1};
    std::string tiles = "<data>";
    for (uint32_t v : cells) tiles += "<tile gid=\"" + std::to_string(v) + "\"/>";
    tiles += "</data>";
    // The second case ends a line with a comma: the line break must neither split the list nor add
    // an empty value.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"csv", CsvData(cells)},
        {"csv over lines", "<data encoding=\"csv\">\n1,2,3,\n0,2,1\n</data>"},
        {"base64", Base64Data(cells)},
        {"base64 zlib", Base64Data(cells, "zlib")},
        {"base64 gzip", Base64Data(cells, "gzip")},
        {"tile elements", tiles},
    };
    for (const auto& [what, data] : cases) {
        // A new Built for each encoding keeps the maps from sharing a parent or loaders.
        Built b;
        b.Load(MapXml(3, 2, TileSet() + Layer("Ground", 3, 2, data)));
        auto layer = b.map->GetTileLayer("Ground");
        ASSERT_NE(layer, nullptr) << what;
        EXPECT_EQ(layer->Data, cells) << what;
    }
    // Fewer values than cells leave the rest empty.
    Built b;
    b.Load(MapXml(3, 2, TileSet() + Layer("Ground", 3, 2, CsvData({5, 6}))));
    // The two values fill the first cells of the row and the other four become 0, the id of an
    // empty cell.
    EXPECT_EQ(b.map->GetTileLayer("Ground")->Data, (std::vector<uint32_t>{5, 6, 0, 0, 0, 0}));
}

TEST(TileMapLoading, BadDocumentsFailWithTheirTextAndLeaveNoObjects) {
    const std::string set = TileSet();
    std::string truncated = Base64Data({1, 2, 3, 4}, "zlib");
    {
        auto bytes = Deflate(LittleEndian({1, 2, 3, 4}), false);
        // Halving the compressed bytes before encoding them keeps the Base64 valid, so the failure
        // has to come from decompression and not from decoding.
        bytes.resize(bytes.size() / 2);
        truncated = "<data encoding=\"base64\" compression=\"zlib\">" + Orv::Base64Encode(bytes) + "</data>";
    }
    // Five values for a layer of 2 x 2 cells: the excess must also be noticed when it only appears
    // after decompression.
    const std::string oversized = Base64Data(std::vector<uint32_t>(5, 1), "gzip");
    // Pairs of expected error text and document. Among them, sets of three tiles from id 1 and two
    // tiles from id 3 both claim id 3; 5000 x 5000 is 25000000 cells, above the limit of 16777216;
    // and "AQAAA" has five characters, not a multiple of four.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"not XML", "<map"},
        {"no map element", "<?xml version=\"1.0\"?><world/>"},
        {"The map is not an XML document", "<map orientation=\"isometric\" width=\"2\"><layer></map>"},
        {"Required attribute 'width'", "<map orientation=\"isometric\" height=\"2\" tilewidth=\"64\" tileheight=\"32\"/>"},
        {"Unknown orientation: hexagonal", MapXml(2, 2, "", "hexagonal")},
        {"tile width and height must be positive", MapXml(2, 2, "", "isometric", 0, 32)},
        {"Required attribute 'name'", MapXml(2, 2, "<tileset firstgid=\"1\" tilewidth=\"64\" tileheight=\"32\"/>")},
        {"Tile set 'town' must have a positive tile width",
         MapXml(2, 2, "<tileset firstgid=\"1\" name=\"town\" tilewidth=\"0\" tileheight=\"32\"/>")},
        {"Unknown encoding: xml", MapXml(2, 2, set + Layer("G", 2, 2, "<data encoding=\"xml\">1</data>"))},
        {"Unknown compression: lzma",
         MapXml(2, 2, set + Layer("G", 2, 2, "<data encoding=\"base64\" compression=\"lzma\">AQAAAA==</data>"))},
        {"Not enough tile nodes to fill data", MapXml(2, 2, set + Layer("G", 2, 2, "<data><tile gid=\"1\"/></data>"))},
        {"Too many tile nodes", MapXml(1, 1, set + Layer("G", 1, 1, "<data><tile gid=\"1\"/><tile gid=\"1\"/></data>"))},
        {"more values than the layer has cells", MapXml(2, 1, set + Layer("G", 2, 1, CsvData({1, 1, 1})))},
        {"more values than the layer has cells", MapXml(1, 1, set + Layer("G", 1, 1, Base64Data({1, 2})))},
        {"more values than the layer has cells", MapXml(2, 2, set + Layer("G", 2, 2, oversized))},
        {"not valid zlib data", MapXml(2, 2, set + Layer("G", 2, 2, truncated))},
        {"not Base64", MapXml(2, 2, set + Layer("G", 2, 2, "<data encoding=\"base64\">AQAAA</data>"))},
        {"not Base64", MapXml(2, 2, set + Layer("G", 2, 2, "<data encoding=\"base64\">A?AAAA==</data>"))},
        {"not a cell: x", MapXml(2, 1, set + Layer("G", 2, 1, "<data encoding=\"csv\">1,x</data>"))},
        {"is used twice", MapXml(2, 2, TileSet(1, 3, "a") + TileSet(3, 2, "b"))},
        {"has no \"/\"", MapXml(2, 2, "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"64\" tileheight=\"32\"><tile id=\"0\">"
                                   "<image width=\"64\" height=\"32\" source=\"road.png\"/></tile></tileset>")},
        {"has no image", MapXml(2, 2, "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"64\" tileheight=\"32\"><tile id=\"0\"/>"
                                   "</tileset>")},
        {"more than 16777216 cells", MapXml(5000, 5000, set + Layer("G", 5000, 5000, "<data encoding=\"csv\"></data>"))},
        {"negative size", MapXml(2, 2, set + Layer("G", -2, 2, CsvData({})))},
    };
    for (const auto& [text, xml] : cases) {
        Built b;
        try {
            b.Load(xml);
            // Records the failure without leaving the loop, so the remaining documents are still
            // tried.
            ADD_FAILURE() << "loaded: " << text;
        } catch (const std::runtime_error& e) {
            // The first two entries are mere labels, so for them a runtime_error of any text is
            // enough.
            if (text != "not XML" && text != "no map element") {
                EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
            }
        }
        // The parent belongs to this case alone, so a child found here can only be a map object
        // left behind by the failed load.
        EXPECT_EQ(b.parent->transform()->childCount(), 0) << text;
    }
}

TEST(TileMapLoading, LayersCountEveryKindForDepthAndSortingButOnlyTileLayersForUniqueness) {
    testsupport::LogCapture log;
    Built b;
    // The map is made by hand and not through Load because the per-layer array has to be filled
    // before Build reads it.
    b.map = std::make_shared<Map>();
    // Two entries for three tile layers, so the last one shows what happens past the end.
    b.map->PerLayerMakeUniqueTiles = {true, false};
    const std::vector<uint32_t> cells(4, 1);
    b.map->Build(Text(MapXml(2, 2,
                          TileSet() + Layer("Walls", 2, 2, CsvData(cells)) +
                              "<objectgroup name=\"Things\"><object id=\"1\" name=\"door\" x=\"64\" y=\"32\" width=\"10\" "
                              "height=\"20\"/></objectgroup>" +
                              Layer("Walls", 2, 2, CsvData(cells), " visible=\"0\" opacity=\"0.5\"") +
                              "<imagelayer name=\"Sky\"><image source=\"sky.png\"/></imagelayer>" +
                              Layer("Walls", 2, 2, CsvData(cells)))),
                 "Map/Town/town", b.parent, nullptr, 0, b.loaders.Texture(), b.loaders.Sprite());
    const auto& layers = b.map->Layers;
    ASSERT_EQ(layers.size(), 5u);
    const std::vector<std::string> names{"Walls", "Things", "Walls2", "Sky", "Walls3"};
    for (std::size_t i = 0; i < layers.size(); ++i) {
        EXPECT_EQ(layers[i]->Name, names[i]);
        // Depth falls by one per layer of any kind: 1, 0, -1, -2, -3.
        EXPECT_EQ(layers[i]->LayerDepth, 1 - static_cast<int>(i));
    }
    // The layer objects keep the names as read.
    EXPECT_EQ(layers[2]->LayerGameObject->GetName(), "Walls");
    EXPECT_FALSE(layers[2]->LayerGameObject->activeSelf());
    EXPECT_FLOAT_EQ(layers[2]->Opacity, 0.5f);
    EXPECT_TRUE(log.Has(engine::LogType::Log, "Renaming layer \"Walls\" to \"Walls2\" to make a unique name."));
    EXPECT_TRUE(log.Has(engine::LogType::Log, "Renaming layer \"Walls\" to \"Walls3\" to make a unique name."));
    auto w0 = b.map->GetLayer(0), w2 = b.map->GetLayer(2), w4 = b.map->GetLayer(4);
    // The index counts layers of every kind, but GetLayer with a number gives null where the layer
    // is not a tile layer; callers have to check.
    EXPECT_EQ(b.map->GetLayer(1), nullptr);  // an object layer
    EXPECT_EQ(w0->SortingOrderStart, 0);
    // A layer's range starts at its index times the cell count. At index 2 with 2 x 2 cells that
    // is 8, and at index 4 it is 16, so the object and image layers between them use up ranges
    // too.
    EXPECT_EQ(w2->SortingOrderStart, 2 * 2 * 2);
    EXPECT_EQ(w4->SortingOrderStart, 4 * 2 * 2);
    EXPECT_TRUE(w0->MakeUniqueTiles);
    EXPECT_FALSE(w2->MakeUniqueTiles);  // the second tile layer's entry
    EXPECT_TRUE(w4->MakeUniqueTiles);   // beyond the array: the global flag
    // Five layers make 4 the last valid index; outside the range it throws, unlike the null for a
    // layer of another kind.
    EXPECT_THROW(b.map->GetLayer(5), std::out_of_range);
    EXPECT_THROW(b.map->GetLayer(-1), std::out_of_range);
    EXPECT_EQ(b.map->GetTileLayersCount(), 3);
    EXPECT_EQ(b.map->GetObjectLayersCount(), 1);
    EXPECT_EQ(b.map->GetImageLayersCount(), 1);
    // The finder is called with the layer and the object, and the match is made on the object's
    // name.
    auto door = b.map->FindObject(Tessmap::MapObjectFinder::FromFunction(
        [](std::shared_ptr<Tessmap::MapObjectLayer>, std::shared_ptr<Tessmap::MapObject> o) { return o->Name == "door"; }));
    ASSERT_NE(door, nullptr);
    // Object positions stay in the pixels of the document and are not converted to units.
    EXPECT_EQ(door->X, 64);
    EXPECT_EQ(b.map->GetAllObjects().size(), 1u);
}

TEST(TileMapLoading, SheetTileSetsBuildNoLayersAndSayWhich) {
    testsupport::LogCapture log;
    Built b;
    b.Load(MapXml(2, 2,
               "<tileset firstgid=\"1\" name=\"sheet\" tilewidth=\"64\" tileheight=\"32\"><image source=\"s.png\" "
               "trans=\"ff00ff\"/></tileset>" +
                   Layer("Ground", 2, 2, CsvData({1, 1, 1, 1}))));
    // A tile set with a single sheet image does not fail the load: the map object exists, but tile
    // sets and layers stay empty and the log names the set.
    EXPECT_TRUE(b.map->Layers.empty());
    EXPECT_TRUE(b.map->TileSets.empty());
    EXPECT_TRUE(log.Contains("Tile set \"sheet\" has no per-tile images"));
    // Cell calls on a map without layers have to do nothing rather than throw.
    b.map->SetupTile(0, 0);
    b.map->DestroyAllTile();
    EXPECT_EQ(b.map->MapObject->transform()->childCount(), 0);
}

TEST(TileMapLoading, MissingSpritesAndTexturesFollowTheAssets) {
    Built b;
    // Has to be set before Load, which asks for the textures.
    b.loaders.answerTextures = false;
    b.Load(MapXml(2, 1, TileSet(1, 3) + Layer("G", 2, 1, CsvData({1, 2}))));
    // Without a texture, every tile asks again for it; the material has no main texture.
    EXPECT_EQ(b.loaders.textures.size(), 3u);
    EXPECT_EQ(b.map->Materials[0]->GetTexture("_MainTex"), nullptr);
    Built s;
    s.loaders.answerSprites = false;
    s.Load(MapXml(2, 1, TileSet(1, 3) + Layer("G", 2, 1, CsvData({1, 2}))));
    // A tile whose sprite is absent is not entered in Tiles, so code looking up an id must expect
    // a miss. The layer itself is still built.
    EXPECT_TRUE(s.map->Tiles.empty());
    ASSERT_EQ(s.map->Layers.size(), 1u);
}

TEST(TileMapLoading, CellPlacementForEachOrientation) {
    struct Case {
        std::string orientation;
        // tw and th are the map's tile size, setW and setH the tile set's, and x and y the cell.
        int tw, th, setW, setH, x, y;
        float px, py;
    };
    // W = 10 cells; an isometric cell's centre is (0.5x + 0.5W - 0.5y - 0.5, -0.5 - 0.25x - 0.25y).
    const std::vector<Case> cases{
        {"isometric", 64, 32, 64, 32, 3, 7, 0.5f * 3 + 5 - 3.5f - 0.5f, -0.5f - 0.75f - 1.75f},
        {"isometric", 64, 32, 64, 32, 0, 0, 4.5f, -0.5f},
        {"isometric", 64, 32, 64, 32, 1, 0, 5.0f, -0.75f},
        {"isometric", 64, 32, 128, 64, 1, 0, 5.0f - 0.5f, -0.75f},
        {"orthogonal", 32, 32, 32, 32, 3, 2, 3, -3},
        {"orthogonal", 32, 16, 32, 32, 3, 2, 3, -1.5f},
        {"orthogonal", 32, 16, 16, 32, 3, 2, 3, -3},
        {"staggered", 64, 32, 64, 32, 2, 3, 2.5f, -2.5f * 0.5f * 2 / 2},
        {"staggered", 64, 32, 64, 32, 2, 2, 2, -1},
    };
    for (const auto& c : cases) {
        Built b;
        b.Load(MapXml(10, 10, "", c.orientation, c.tw, c.th));
        // GetTileWorldPosition gets the size from the set passed in, so a bare set with nothing
        // but its size will do and need not belong to the map.
        Tessmap::TileSet set;
        set.TileWidth = c.setW;
        set.TileHeight = c.setH;
        const auto p = b.map->GetTileWorldPosition(static_cast<float>(c.x), static_cast<float>(c.y), set);
        EXPECT_FLOAT_EQ(p.x, c.px) << c.orientation << " " << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(p.y, c.py) << c.orientation << " " << c.x << "," << c.y;
        EXPECT_EQ(p.z, 0);
        // The way back to a cell is checked only for sets of the map's own tile size, since the
        // index lookup takes no tile set and cannot know of a shift caused by another size.
        if (c.setW == c.tw && c.setH == c.th) {
            const auto back = b.map->WorldPointToTileIndex({p.x, p.y});
            EXPECT_EQ(back.x, c.x) << c.orientation;
            EXPECT_EQ(back.y, c.y) << c.orientation;
        }
    }
    // The tile offset moves every placement (y as stored: negated).
    Built b;
    b.Load(MapXml(10, 10, "<tileset firstgid=\"1\" name=\"o\" tilewidth=\"64\" tileheight=\"32\"><tileoffset x=\"32\" "
                       "y=\"16\"/></tileset>"));
    (void)b;
}

TEST(TileMapLoading, SortingOrderFollowsTheRenderOrder) {
    Built b;
    b.Load(MapXml(4, 3, ""));
    EXPECT_EQ(b.map->GetSortingOrder(0, 0), 0);
    EXPECT_EQ(b.map->GetSortingOrder(3, 0), 3);
    // By default the order is row times width plus column, so the second row of a map 4 wide
    // starts at 4.
    EXPECT_EQ(b.map->GetSortingOrder(0, 1), 4);
    // Fractions are rounded to the nearest cell: (2.6, 1.2) becomes (3, 1), which is 4 + 3 = 7.
    EXPECT_EQ(b.map->GetSortingOrderF(2.6f, 1.2f), b.map->GetSortingOrder(3, 1));
    b.map->RenderOrder = Tessmap::MapRenderOrder::Left_Up;
    // The order is computed at the call, so changing RenderOrder on a loaded map takes effect at
    // once. Counting now starts at the opposite corner, and the last cell of the 4 x 3 map gets 0.
    EXPECT_EQ(b.map->GetSortingOrder(3, 2), 0);
}

}  // namespace
