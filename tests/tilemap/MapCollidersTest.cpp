// The map's collider and template services: shapes per object kind in 2D and 3D, the tiles'
// collision shapes merged per layer, templates placed by objects, custom properties, and image
// layers.
#include <gtest/gtest.h>

#include <cmath>

#include "LogCapture.h"
#include "TmxFixture.h"
#include "engine/LayerMask.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"
#include "engine/physics/Physics.h"
#include "presentation/Map.h"

namespace {

using namespace tmxfixture;
using engine::Vector2;
using Tessmap::ColliderOptions;
using Tessmap::Map;

// One loaded map with everything it hangs on. The map pointer is null until Load runs, so a test
// calls Load before anything else. Settings on loaders that affect loading, such as
// answerTextures, must be made before Load; afterwards loaders.textures lists the texture names
// that were asked for.
struct Built {
    std::shared_ptr<engine::GameObject> parent = engine::GameObject::Create("MapRoot");
    Loaders loaders;
    std::shared_ptr<Map> map;
    void Load(const std::string& xml) {
        map = Map::New(Text(xml), "Map/Town/town", parent, std::make_shared<engine::Material>("Tiles"), 0,
                       loaders.Texture(), loaders.Sprite());
    }
    // Finds an object by searching all object layers and returns the first match, so names within
    // a test's map should be unique. An unknown name gives null, which the collider calls would
    // then receive.
    std::shared_ptr<Tessmap::MapObject> Object(const std::string& name) const {
        for (const auto& o : map->GetAllObjects())
            if (o->Name == name) return o;
        return nullptr;
    }
};

// Compares each axis on its own with a tolerance of 1e-4 units, since pixel positions divided into
// map units need not come out exact in float.
bool Near(const Vector2& a, const Vector2& b) { return std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f; }

// A point of the map in the collider object's local plane (the object hangs in map units).
Vector2 Local(const engine::GameObject& go, const Vector2& mapPoint) {
    // Subtracts the position only, so it holds for collider objects that are neither turned nor
    // scaled and whose parent sits at the map's origin.
    const auto p = go.transform()->localPosition();
    return {mapPoint.x - p.x, mapPoint.y - p.y};
}

// One object of each kind, on a grid of 32 pixel tiles. Tests rely on the order: the collider list
// has the crate at index 0 and the nameless tile object at index 5. Equal ellipse sides (32 x 32)
// lead to a circle, unequal ones (64 x 32) to a polygon.
const std::string kObjects =
    "<objectgroup name=\"Things\">"
    "<object id=\"1\" name=\"crate\" x=\"32\" y=\"64\" width=\"64\" height=\"32\"/>"
    "<object id=\"2\" name=\"well\" x=\"0\" y=\"0\" width=\"32\" height=\"32\"><ellipse/></object>"
    "<object id=\"3\" name=\"pond\" x=\"0\" y=\"0\" width=\"64\" height=\"32\"><ellipse/></object>"
    "<object id=\"4\" name=\"roof\" x=\"32\" y=\"32\"><polygon points=\"0,0 64,0 32,32\"/></object>"
    "<object id=\"5\" name=\"fence\" x=\"0\" y=\"96\"><polyline points=\"0,0 32,0 64,16\"/></object>"
    "<object id=\"6\" x=\"64\" y=\"128\" width=\"32\" height=\"32\" gid=\"1\"/>"
    "</objectgroup>";

// A set with a single tile. Its local id 0 plus firstgid 1 makes gid 1, the value used in layer
// data and by the tile object. The collision text goes inside the tile element, so an objectgroup
// passed here becomes that tile's own collision shape.
std::string OrthoTileSet(const std::string& collision = "") {
    return "<tileset firstgid=\"1\" name=\"walls\" tilewidth=\"32\" tileheight=\"32\"><tile id=\"0\">"
           "<image width=\"32\" height=\"32\" source=\"wall_tiles/wall.png\"/>" +
           collision + "</tile></tileset>";
}

TEST(MapColliders, EachObjectKindGetsItsTwoDimensionalShape) {
    Built b;
    b.Load(MapXml(4, 5, OrthoTileSet() + kObjects, "orthogonal", 32, 32));
    auto made = b.map->GenerateCollidersFromLayer("Things");
    // The assert stops the test here on a wrong count, because the checks below index made
    // directly up to 5.
    ASSERT_EQ(made.size(), 6u);
    auto things = b.map->GetObjectLayer("Things")->LayerGameObject;
    for (const auto& go : made) EXPECT_EQ(go->transform()->parent(), things->transform());
    EXPECT_EQ(made[5]->GetName(), "Tile");  // a nameless object is named after its kind

    // The box covers cells (1, 2) and (2, 2): their placements lie inside it, (0, 2)'s does not.
    auto box = made[0]->GetComponent<engine::BoxCollider2D>();
    ASSERT_TRUE(box);
    // The crate is 64 x 32 pixels on 32 pixel tiles, which gives 2 x 1 map units.
    EXPECT_TRUE(Near(box->size, {2, 1}));
    for (int x : {1, 2}) {
        const auto cell = b.map->TiledPositionToWorldPoint(static_cast<float>(x), 2.0f, nullptr);
        EXPECT_TRUE(box->OverlapLocalPoint(Local(*made[0], cell))) << x;
    }
    EXPECT_FALSE(box->OverlapLocalPoint(Local(*made[0], b.map->TiledPositionToWorldPoint(0.0f, 2.0f, nullptr))));

    auto circle = made[1]->GetComponent<engine::CircleCollider2D>();
    ASSERT_TRUE(circle);
    // The well is 32 pixels wide, so one unit across and half a unit in radius.
    EXPECT_FLOAT_EQ(circle->radius, 0.5f);
    EXPECT_TRUE(circle->OverlapLocalPoint(Local(*made[1], b.map->TiledPositionToWorldPoint(0.0f, 0.0f, nullptr))));

    // An oval is approximated by the map's segment count.
    auto oval = made[2]->GetComponent<engine::PolygonCollider2D>();
    ASSERT_TRUE(oval);
    EXPECT_EQ(oval->points.size(), static_cast<std::size_t>(Map::EllipsoideColliderApproximationFactor));

    auto roof = made[3]->GetComponent<engine::PolygonCollider2D>();
    ASSERT_TRUE(roof);
    ASSERT_EQ(roof->points.size(), 3u);
    EXPECT_TRUE(Near(roof->points[0], {0, 0}));  // relative to the object's point
    EXPECT_TRUE(Near(roof->points[1], {2, 0}));
    // Map files count y downwards and the engine upwards, so the pixel point (32, 32) becomes (1,
    // -1).
    EXPECT_TRUE(Near(roof->points[2], {1, -1}));

    auto fence = made[4]->GetComponent<engine::EdgeCollider2D>();
    ASSERT_TRUE(fence);
    // An open line has one edge fewer than points: three points give two edges, with no closing
    // edge back to the start.
    EXPECT_EQ(fence->edgeCount(), 2u);

    // A tile object stands on its point.
    auto tileBox = made[5]->GetComponent<engine::BoxCollider2D>();
    ASSERT_TRUE(tileBox);
    // The object's y of 128 is its bottom edge. With a height of 32 it spans pixels 96 to 128,
    // which is row 3; reading y as the top edge would put it in row 4, which the next check rules
    // out.
    EXPECT_TRUE(tileBox->OverlapLocalPoint(Local(*made[5], b.map->TiledPositionToWorldPoint(2.0f, 3.0f, nullptr))));
    EXPECT_FALSE(tileBox->OverlapLocalPoint(Local(*made[5], b.map->TiledPositionToWorldPoint(2.0f, 4.0f, nullptr))));
}

TEST(MapColliders, OptionsMakeTriggersBodiesAndThreeDimensionalShapes) {
    Built b;
    b.Load(MapXml(4, 5, OrthoTileSet() + kObjects, "orthogonal", 32, 32));
    ColliderOptions o;
    o.isTrigger = true;
    o.createRigidbody = true;
    o.zDepth = 3;
    auto crate = b.map->GenerateBoxCollider(b.Object("crate"), o);
    EXPECT_TRUE(crate->GetComponent<engine::BoxCollider2D>()->isTrigger);
    // The kinematic option was left alone, so this checks its default; the 3D case below switches
    // it off explicitly.
    EXPECT_TRUE(crate->GetComponent<engine::Rigidbody2D>()->isKinematic());
    EXPECT_FLOAT_EQ(crate->transform()->localPosition().z, 3);

    ColliderOptions solid;
    solid.used2D = false;
    solid.colliderWidth = 5;
    solid.createRigidbody = true;
    solid.rigidbodyIsKinematic = false;
    auto crate3d = b.map->GenerateCollider(b.Object("crate"), solid);
    auto box = crate3d->GetComponent<engine::BoxCollider>();
    ASSERT_TRUE(box);
    // The first two sizes come from the object's 64 x 32 pixels, and the third is colliderWidth
    // taken as it is, in units.
    EXPECT_TRUE(box->size == engine::Vector3(2, 1, 5));
    EXPECT_FALSE(crate3d->GetComponent<engine::Rigidbody>()->isKinematic);
    auto well3d = b.map->GenerateEllipseCollider(b.Object("well"), solid);
    // The sphere's radius follows the object's own size; the colliderWidth of 5 in the same
    // options has no effect on it.
    EXPECT_FLOAT_EQ(well3d->GetComponent<engine::SphereCollider>()->radius, 0.5f);

    // A 3D polygon is refused and leaves no half-made object.
    auto things = b.map->GetObjectLayer("Things")->LayerGameObject;
    // Counted after the earlier colliders were added to this layer, so any difference after the
    // throw can come only from the refused polygon.
    const auto children = things->transform()->childCount();
    EXPECT_THROW(b.map->GeneratePolygonCollider(b.Object("roof"), solid), std::invalid_argument);
    EXPECT_EQ(things->transform()->childCount(), children);

    // Add* builds relative to the given object's own position.
    auto holder = engine::GameObject::Create("holder");
    // The holder stands outside the map's hierarchy at a position away from zero, so forgetting to
    // subtract that position would show in the points.
    holder->transform()->SetLocalPosition({10, 10, 0});
    b.map->AddPolygonCollider(holder, b.Object("roof"));
    const auto& pts = holder->GetComponent<engine::PolygonCollider2D>()->points;
    const auto roofAt = b.map->ObjectPointToMap(32, 32);
    // The roof's first point is 0,0, so it lies exactly on the object's own point, and only the
    // holder's offset of 10 remains to be taken off.
    EXPECT_TRUE(Near(pts[0], {roofAt.x - 10, roofAt.y - 10}));
    EXPECT_THROW(b.map->AddCollider(nullptr, b.Object("roof")), std::invalid_argument);
    EXPECT_THROW(b.map->GenerateCollidersFromLayer("Nowhere"), std::invalid_argument);
}

TEST(MapColliders, BadShapesAreClearErrors) {
    Built b;
    // Each object breaks one rule: a polygon needs more than two points, a polyline more than one,
    // and a position must stay within a usable range. The value 1e30 is still a finite float, so a
    // check for infinity alone would let it through.
    b.Load(MapXml(4, 5,
                  OrthoTileSet() +
                      "<objectgroup name=\"Bad\">"
                      "<object id=\"1\" name=\"flat\" x=\"0\" y=\"0\"><polygon points=\"0,0 10,0\"/></object>"
                      "<object id=\"2\" name=\"dot\" x=\"0\" y=\"0\"><polyline points=\"0,0\"/></object>"
                      "<object id=\"3\" name=\"far\" x=\"1e30\" y=\"0\" width=\"1\" height=\"1\"/>"
                      "</objectgroup>",
                  "orthogonal", 32, 32));
    for (const char* name : {"flat", "dot", "far"}) {
        SCOPED_TRACE(name);
        try {
            b.map->GenerateCollider(b.Object(name));
            // Reached only when nothing was thrown. ADD_FAILURE records the failure without
            // leaving the loop, so the remaining names are still tried, while an exception of
            // another type would escape the catch and end the test.
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("Map object"), std::string::npos) << e.what();
        }
    }
}

TEST(MapColliders, IsometricObjectsFollowTheCells) {
    Built b;
    // An object at the centre of cell (2, 1) of a 2:1 map (iso object pixels count tile heights).
    b.Load(MapXml(4, 4,
                  TileSet(1, 1) + Layer("Ground", 4, 4, CsvData(std::vector<uint32_t>(16, 1))) +
                      "<objectgroup name=\"Things\"><object id=\"1\" name=\"spot\" x=\"80\" y=\"48\" width=\"0\" "
                      "height=\"0\"/><object id=\"2\" name=\"plot\" x=\"64\" y=\"32\" width=\"32\" height=\"32\"/>"
                      "</objectgroup>"));
    // Both axes are divided by the tile height of 32: 80 / 32 = 2.5 and 48 / 32 = 1.5, the middle
    // of column 2, row 1.
    const auto centre = b.map->ObjectPointToMap(80, 48);
    const auto cell = b.map->TiledPositionToWorldPoint(2.0f, 1.0f, nullptr);
    EXPECT_TRUE(Near(centre, cell));
    // A box on an isometric map is a rhombus around the cell it covers.
    auto plot = b.map->GenerateBoxCollider(b.Object("plot"));
    // An axis-aligned box collider cannot hold a slanted outline, so the same call that gives a
    // BoxCollider2D on an orthogonal map gives a four-point polygon here.
    auto poly = plot->GetComponent<engine::PolygonCollider2D>();
    ASSERT_TRUE(poly);
    EXPECT_EQ(poly->points.size(), 4u);
    EXPECT_TRUE(poly->OverlapLocalPoint(Local(*plot, cell)));
    EXPECT_FALSE(poly->OverlapLocalPoint(Local(*plot, b.map->TiledPositionToWorldPoint(3.0f, 1.0f, nullptr))));
}

// A 3 x 3 ring of solid tiles around an empty cell.
std::string Ring(const std::string& extra = "") {
    // The collision rectangle fills the whole tile, so neighbouring tiles share full edges and can
    // merge without gaps. The 0 in the middle of the row-by-row data is the empty cell. Extra
    // layers are appended after Walls.
    return MapXml(3, 3,
                  OrthoTileSet("<objectgroup><object id=\"1\" x=\"0\" y=\"0\" width=\"32\" height=\"32\"/></objectgroup>") +
                      Layer("Walls", 3, 3, CsvData({1, 1, 1, 1, 0, 1, 1, 1, 1})) + extra,
                  "orthogonal", 32, 32);
}

TEST(MapColliders, TileCollisionsMergeIntoOneOutlineWithItsHole) {
    Built b;
    b.Load(Ring(Layer("Empty", 3, 3, CsvData(std::vector<uint32_t>(9, 0)))));
    auto made = b.map->GenerateTileCollisions();
    ASSERT_EQ(made.size(), 1u);  // the empty layer gets none
    EXPECT_EQ(made[0]->GetName(), "Walls Collisions");
    EXPECT_EQ(made[0]->transform()->parent(), b.map->GetTileLayer("Walls")->LayerGameObject->transform());
    auto poly = made[0]->GetComponent<engine::PolygonCollider2D>();
    ASSERT_TRUE(poly);
    ASSERT_EQ(poly->pathCount(), 2u);  // the outer outline and the hole
    // Four points per path means that the corners where tiles meet along a straight side have been
    // dropped; eight separate squares would give many more.
    EXPECT_EQ(poly->GetPath(0).size(), 4u);
    EXPECT_EQ(poly->GetPath(1).size(), 4u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            // The point is used without Local, so the merged outline is expected in map units with
            // its object at the layer's origin.
            const auto p = b.map->TiledPositionToWorldPoint(static_cast<float>(x), static_cast<float>(y), nullptr);
            EXPECT_EQ(poly->OverlapLocalPoint(p), !(x == 1 && y == 1)) << x << "," << y;
        }
    // Options that begin with two false values are refused with an exception instead of returning
    // an empty list.
    EXPECT_THROW(b.map->GenerateTileCollisions({false, false}), std::invalid_argument);
}

TEST(MapColliders, TheOffsetGrowsTheMergedOutline) {
    Built b;
    b.Load(Ring());
    // Must be set before GenerateTileCollisions, which applies it while merging. The hole is 32
    // pixels wide and each side moves in by 16, so nothing of it is left and one path remains.
    b.map->ClipperDeltaOffset = 16;  // half a tile, in map pixels: the hole closes
    auto made = b.map->GenerateTileCollisions();
    ASSERT_EQ(made.size(), 1u);
    auto poly = made[0]->GetComponent<engine::PolygonCollider2D>();
    ASSERT_EQ(poly->pathCount(), 1u);
    EXPECT_TRUE(poly->OverlapLocalPoint(b.map->TiledPositionToWorldPoint(1.0f, 1.0f, nullptr)));
    // Round joins: the grown corners are arcs.
    EXPECT_GT(poly->GetPath(0).size(), 4u);
}

TEST(MapColliders, TemplatesArePlacedWhereObjectsNameThem) {
    testsupport::LogCapture log;
    Built b;
    b.Load(MapXml(4, 5,
                  OrthoTileSet() +
                      "<objectgroup name=\"Spawns\">"
                      "<object id=\"1\" name=\"guard\" x=\"32\" y=\"32\"><properties>"
                      "<property name=\"-prefab\" value=\"Npc/Guard\"/><property name=\"-tag\" value=\"Enemy\"/>"
                      "<property name=\"-layer\" value=\"5\"/><property name=\"-sortingOrder\" value=\"7\"/>"
                      "<property name=\"-static\" value=\"true\"/></properties></object>"
                      "<object id=\"2\" name=\"ghost\" x=\"0\" y=\"0\"><properties>"
                      "<property name=\"-prefab\" value=\"Npc/Missing\"/></properties></object>"
                      "<object id=\"3\" name=\"plain\" x=\"0\" y=\"0\"/>"
                      "<object id=\"4\" name=\"odd\" x=\"0\" y=\"0\"><properties>"
                      "<property name=\"-prefab\" value=\"Npc/Guard\"/><property name=\"-sortingOrder\" value=\"many\"/>"
                      "<property name=\"-layer\" value=\"NoSuchLayer\"/></properties></object>"
                      "</objectgroup>",
                  "orthogonal", 32, 32));
    auto original = engine::GameObject::Create("GuardTemplate");
    // The template needs a renderer for -sortingOrder to act on; the checks below read it from the
    // copies without testing for null.
    original->AddComponent<engine::SpriteRenderer>();
    std::vector<std::string> asked;
    // The loader is set after Load and before AddPrefabs, which calls it. Returning null stands
    // for a template that cannot be found. The lambda holds asked and original by reference, so
    // both must outlive its use.
    b.map->PrefabLoader = [&](const std::string& name) -> std::shared_ptr<engine::GameObject> {
        asked.push_back(name);
        return name == "Npc/Guard" ? original : nullptr;
    };
    auto made = b.map->AddPrefabs("Spawns", 2);
    // The object without a -prefab property asks for nothing, and the repeated name is asked for
    // again, once per object.
    EXPECT_EQ(asked, (std::vector<std::string>{"Npc/Guard", "Npc/Missing", "Npc/Guard"}));
    // The missing template is skipped without leaving a gap, so made[1] is the object named odd,
    // the fourth in the layer.
    ASSERT_EQ(made.size(), 2u);
    const auto& guard = made[0];
    // Objects receive copies, so the names, tags and layers set on them do not reach the shared
    // template.
    EXPECT_NE(guard, original);
    EXPECT_EQ(guard->GetName(), "guard");
    EXPECT_EQ(guard->transform()->parent(), b.map->GetObjectLayer("Spawns")->LayerGameObject->transform());
    const auto at = b.map->ObjectPointToMap(32, 32);
    EXPECT_TRUE(Near({guard->transform()->localPosition().x, guard->transform()->localPosition().y}, at));
    EXPECT_FLOAT_EQ(guard->transform()->localPosition().z, 2);
    EXPECT_EQ(guard->tag, "Enemy");
    EXPECT_EQ(guard->layer, 5);
    EXPECT_TRUE(guard->isStatic);
    EXPECT_EQ(guard->GetComponent<engine::SpriteRenderer>()->sortingOrder, 7);
    EXPECT_TRUE(log.Contains("Npc/Missing"));
    // Values that do not fit are logged and left out.
    EXPECT_EQ(made[1]->GetComponent<engine::SpriteRenderer>()->sortingOrder, 0);
    EXPECT_EQ(made[1]->layer, 0);
    EXPECT_TRUE(log.Contains("\"many\" does not fit -sortingOrder"));
    EXPECT_TRUE(log.Contains("\"NoSuchLayer\" does not fit -layer"));
    EXPECT_THROW(b.map->AddPrefabs("Nowhere"), std::invalid_argument);
}

TEST(MapColliders, ImageLayersShowTheirImage) {
    testsupport::LogCapture log;
    Built b;
    b.Load(MapXml(4, 5,
                  OrthoTileSet() + Layer("Ground", 4, 5, CsvData(std::vector<uint32_t>(20, 1))) +
                      "<imagelayer name=\"Sky\" offsetx=\"64\" offsety=\"32\" opacity=\"0.5\"><image source=\"back/sky.png\"/>"
                      "</imagelayer><imagelayer name=\"Bare\"/>",
                  "orthogonal", 32, 32));
    auto sky = std::dynamic_pointer_cast<Tessmap::ImageLayer>(b.map->GetLayer(std::string("Sky")));
    ASSERT_TRUE(sky);
    // The source is resolved against the folder of the map's path, so Map/Town/town plus
    // back/sky.png gives this. The loader is asked for the same path without its extension.
    EXPECT_EQ(sky->ImageSource, "Map/Town/back/sky.png");
    EXPECT_EQ(b.loaders.textures.back(), "Map/Town/back/sky");
    ASSERT_TRUE(sky->Texture);
    ASSERT_TRUE(sky->ImageObject);
    EXPECT_EQ(sky->ImageObject->transform()->parent(), sky->LayerGameObject->transform());
    // The offset of 64, 32 pixels is divided by the tile size and y is flipped, giving 2 and -1.
    EXPECT_TRUE(sky->ImageObject->transform()->localPosition() == engine::Vector3(2, -1, 0));
    auto r = sky->ImageObject->GetComponent<engine::SpriteRenderer>();
    ASSERT_TRUE(r && r->sprite);
    EXPECT_FLOAT_EQ(r->sprite->pixelsPerUnit(), 32);
    EXPECT_EQ(r->sortingOrder, 1 * 5 * 2);  // layer index 1 x map height x 2
    EXPECT_EQ(r->sharedMaterial->GetTexture("_MainTex"), sky->Texture);
    // The layer's opacity arrives as the alpha of the material's colour.
    EXPECT_FLOAT_EQ(r->sharedMaterial->GetColor("_Color").a, 0.5f);
    auto bare = std::dynamic_pointer_cast<Tessmap::ImageLayer>(b.map->GetLayer(std::string("Bare")));
    // A layer with no image element still exists and can be looked up, but gets no object to show.
    EXPECT_FALSE(bare->ImageObject);

    // A missing image leaves the layer without one, with an error line.
    Built missing;
    // Set before Load, since the image is requested while the map is being built.
    missing.loaders.answerTextures = false;
    missing.Load(MapXml(4, 5, "<imagelayer name=\"Sky\"><image source=\"back/sky.png\"/></imagelayer>", "orthogonal", 32, 32));
    EXPECT_TRUE(log.Contains("Image layer 'Sky' could not load its image \"Map/Town/back/sky\""));
    // The failed image does not remove the layer or abort the load, so layer counts stay true to
    // the map file.
    EXPECT_EQ(missing.map->GetImageLayersCount(), 1);
}

}  // namespace
