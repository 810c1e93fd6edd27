// The tile map from scripts: Map.New with loader callbacks, the live Data view, overloads, the
// pool and the errors scripts see.
#include <gtest/gtest.h>

#include "ScriptApp.h"
#include "TmxFixture.h"
#include "engine/GameObject.h"
#include "presentation/Map.h"

namespace {

using namespace tmxfixture;

// Each test publishes C++ objects as Lua globals with Set and then runs one Lua chunk. The checks
// are asserts inside that chunk, so the bindings are tested along with the map code.
class TileMapScript : public testsupport::ScriptAppTest {};

TEST_F(TileMapScript, ScriptsBuildStreamAndEditAMap) {
    // The tile pool is static and outlives a test. Emptying it first keeps a tile released by an
    // earlier test from turning up in the reuse checks below.
    Tessmap::Tile::SetCache(nullptr);
    // The object group sits between the two tile layers and takes index 1. So GetLayer(1) gives
    // nil while GetLayer("Things") finds the group by name, and Deco has index 2. Its sorting
    // start is index 2 times height 3 times 2, which is 12.
    Set("text", Text(MapXml(4, 3, TileSet() + Layer("Ground", 4, 3, CsvData(std::vector<uint32_t>(12, 1))) +
                                   "<objectgroup name=\"Things\"/>" +
                                   Layer("Deco", 4, 3, CsvData(std::vector<uint32_t>(12, 0))))));
    Set("parent", engine::GameObject::Create("MapRoot"));
    auto texture = std::make_shared<engine::Texture2D>(64, 32);
    Set("texture", texture);
    // One sprite for each of the three tiles that TileSet() declares. The Lua loader picks
    // sprites[#asked - 2] from this zero-based array: the texture path is the first entry in
    // asked, so the first sprite request makes the count 2 and reads index 0, and the third makes
    // it 4 and reads index 2.
    Set("sprites", std::vector<std::shared_ptr<engine::Sprite>>{
                       engine::Sprite::Create(texture, {0, 0, 64, 32}, {0.5f, 0.5f}, 64),
                       engine::Sprite::Create(texture, {0, 0, 64, 32}, {0.5f, 0.5f}, 64),
                       engine::Sprite::Create(texture, {0, 0, 64, 32}, {0.5f, 0.5f}, 64)});
    // Data is row by row, so in a map 4 cells wide data[5] is cell (1, 1), as 1 + 1 * 4 = 5. It is
    // written before SetupTile(1, 1), which is why the new tile has OriginalID 2. SetTile(1.9,
    // 1.2, 3) floors to the same cell and changes only CurrentID. DestroyTile then pools that
    // tile, and SetupTile(0, 0) must hand back the same object. Index 3 is the first past the
    // three layers and raises an error, unlike index 1, which exists but is no tile layer.
    app->Run(R"lua(
        local asked = {}
        local texLoader = Tessmap.Map.TextureLoader(function(path) asked[#asked + 1] = path; return texture end)
        local spriteLoader = Tessmap.Map.SpriteLoader(function(path)
            asked[#asked + 1] = path
            return sprites[#asked - 2]
        end)
        local map = Tessmap.Map.New(text, "Map/Town/town", parent, nil, 0, texLoader, spriteLoader)
        assert(asked[1] == "Map/Town/town_tiles" and asked[2] == "Map/Town/town_tiles/road_00", asked[1])
        assert(tostring(map):find("Map Size %(4, 3%)"))
        assert(map.Width == 4 and map.Orientation == 1 and map.PixelWidth == 256)
        assert(Tessmap.Map.LayerDepthSpacing == 1 and Tessmap.Map.EllipsoideColliderApproximationFactor == 16)
        local ground = map:GetLayer(0)
        assert(ground.Name == "Ground" and ground.SortingOrderStart == 0)
        assert(map:GetLayer(1) == nil)
        assert(map:GetLayer("Things").Name == "Things")
        assert(map:GetLayer(2).SortingOrderStart == 2 * 3 * 2)
        local ok, err = pcall(function() return map:GetLayer(3) end)
        assert(not ok and tostring(err):find("out of range"), tostring(err))
        ok, err = pcall(function() map:SetupTile() end)
        assert(not ok and tostring(err):find("invalid arguments to method: Tessmap.Map.SetupTile"), tostring(err))
        -- The Data view writes through to the layer.
        local data = ground.Data
        assert(data.Length == 12 and data[5] == 1)
        data[5] = 2
        assert(ground.Data[5] == 2)
        map:SetupTile(1, 1)
        local tile = ground:GetTile(1, 1)
        assert(tile.OriginalID == 2, tile.OriginalID)
        assert(tile.TileGameObject.name == "Ground[1, 1]")
        assert(ground:SetTile(1.9, 1.2, 3) == true and tile.CurrentID == 3)
        map:DestroyTile(1, 1)
        map:SetupTile(0, 0)
        assert(ground:GetTile(0, 0) == tile)
        local pos = map:TiledPositionToWorldPoint(0, 0, nil)
        assert(math.abs(pos.x - 1.5) < 1e-6 and math.abs(pos.y + 0.5) < 1e-6, pos.x)
        assert(map:GetSortingOrder(1.6, 0.2) == 2)
        -- nil stores an empty pool: the released tile is not reused.
        map:DestroyAllTile()
        Tessmap.Tile.Cache = nil
        assert(Tessmap.Tile.Cache ~= nil)
        map:SetupTile(2, 2)
        assert(ground:GetTile(2, 2) ~= tile)
    )lua");
}

TEST_F(TileMapScript, ScriptsReadTheDocumentAndBuildColliders) {
    // Tile set, layer and object group become the root's children 0, 1 and 2, so kids[1] in the
    // script is the tile layer. The object's "-active" property is what ApplyCustomProperties
    // later turns into an inactive holder.
    Set("text", Text(MapXml(4, 4, TileSet(1, 1) + Layer("Ground", 4, 4, CsvData(std::vector<uint32_t>(16, 1))) +
                                      "<objectgroup name=\"Things\"><object id=\"7\" name=\"crate\" x=\"0\" y=\"0\" "
                                      "width=\"32\" height=\"32\"><properties><property name=\"-active\" value=\"false\"/>"
                                      "</properties></object></objectgroup>",
                             "orthogonal", 32, 32)));
    Set("parent", engine::GameObject::Create("MapRoot"));
    auto texture = std::make_shared<engine::Texture2D>(32, 32);
    Set("texture", texture);
    // The tile set has a single tile, so the loaders in the script can ignore the path and return
    // the same texture and sprite.
    Set("sprite", engine::Sprite::Create(texture, {0, 0, 32, 32}, {0.5f, 0.5f}, 32));
    // SetAttribute is checked through a fresh read of map.MapNode, which shows that the node is
    // live and not a copy. TileLayer.New is given the layer's node directly and reads its 4 * 4 =
    // 16 cells. The tiles carry nothing but an image and the crate names no prefab, so
    // GenerateTileCollisions and AddPrefabs return empty arrays, whereas an unknown layer name
    // raises an error.
    app->Run(R"lua(
        local map = Tessmap.Map.New(text, "Map/Town/town", parent, nil, 0,
            Tessmap.Map.TextureLoader(function() return texture end),
            Tessmap.Map.SpriteLoader(function() return sprite end))
        -- The document: names, attributes (nil when absent), children, and writes that stay.
        local root = map.MapNode
        assert(root.Name == "map" and root:Attribute("orientation") == "orthogonal")
        assert(root:Attribute("nothing") == nil)
        local kids = root:Children()
        assert(kids.Length == 3 and kids[1].Name == "layer", kids.Length)
        assert(root:Child("nothing") == nil)
        assert(kids[1]:Child("data"):Attribute("encoding") == "csv")
        root:SetAttribute("biome", "snow")
        assert(map.MapNode:Attribute("biome") == "snow")
        local layer = Tessmap.TileLayer.New(kids[1], map, 0, true, {})
        assert(layer.Name == "Ground" and layer.Data.Length == 16)
        -- Colliders for the layer's objects, with every option or the defaults.
        local made = map:GenerateCollidersFromLayer("Things")
        assert(made.Length == 1 and made[0].name == "crate", made.Length)
        local solid = map:GenerateCollidersFromLayer("Things", true, false, 2, 1, true, false)
        assert(solid.Length == 1)
        local crate = map:GetAllObjects()[0]
        local holder = Engine.GameObject.New("holder")
        map:AddCollider(holder, crate)
        map:ApplyCustomProperties(holder, crate)
        assert(holder.activeSelf == false)
        assert(map:GenerateTileCollisions().Length == 0)
        local ok, err = pcall(function() map:GeneratePolygonCollider() end)
        assert(not ok and tostring(err):find("invalid arguments to method: Tessmap.Map.GeneratePolygonCollider"), tostring(err))
        ok, err = pcall(function() map:GenerateCollidersFromLayer("Nowhere") end)
        assert(not ok and tostring(err):find("no object layer named 'Nowhere'"), tostring(err))
        assert(map:AddPrefabs("Things").Length == 0)
    )lua");
}

}  // namespace
