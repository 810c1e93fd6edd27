// Colliders and object templates for the TMX objects of a map: box, ellipse, polygon and
// polyline shapes as 2D (or, for boxes and ellipses, 3D) colliders, the tiles' collision shapes
// merged per layer with polygon clipping, and templates placed where objects name them.
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "engine/Debug.h"
#include "engine/LayerMask.h"
#include "engine/Transform.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/physics/Physics.h"
#include "presentation/Map.h"

namespace Tessmap {

namespace {

using engine::Vector2;

// Clipping works on integers: a hundredth of a map pixel. Coordinates beyond the range are
// refused rather than overflowing the conversion.
constexpr double kClipScale = 100.0;
// In clipping units, so it stands for 10^12 / 100 = 10^10 map pixels. CheckFinite turns it into a
// limit in map units.
constexpr double kClipRange = 1e12;

// Serves both the error texts and the default name of a generated object. A value outside the
// enumeration falls through to "Object".
const char* KindName(MapObjectType kind) {
    switch (kind) {
    case MapObjectType::Box: return "Box";
    case MapObjectType::Ellipse: return "Ellipse";
    case MapObjectType::Polygon: return "Polygon";
    case MapObjectType::Polyline: return "Polyline";
    case MapObjectType::Tile: return "Tile";
    }
    return "Object";
}

// The text names the object's own type, which can differ from the shape being built when a caller
// forces another kind, as AddBoxCollider does.
[[noreturn]] void Refuse(const MapObject& obj, const std::string& what) {
    throw std::invalid_argument("Map object " + std::to_string(obj.Id) + " (" + KindName(obj.ObjectType) + "): " + what);
}

// Points in map units, `toPixels` map pixels each; beyond 10^10 map pixels they would not fit
// the clipping integers.
void CheckFinite(const MapObject& obj, const std::vector<Vector2>& points, double toPixels) {
    // With 32 pixels to the map unit the limit is 10^12 / 100 / 32 = 312,500,000 units. The floor
    // of 1 keeps a zero or negative scale from dividing by zero or turning the limit negative. NaN
    // needs its own test below, because comparing it with the limit is always false.
    const double limit = kClipRange / kClipScale / std::max(toPixels, 1.0);
    for (const auto& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::abs(p.x) > limit || std::abs(p.y) > limit)
            Refuse(obj, "a coordinate is not a finite number within range");
}

// Points of the object in its own pixel space (y down), rotation not yet applied.
std::vector<Vector2> PixelOutline(const MapObject& obj, MapObjectType kind, int32_t segments) {
    // The turn is applied at the end, so callers receive points that already carry obj.Rotation.
    // The segments argument matters to ellipses alone. The kind comes from the caller and decides
    // which fields of the object are read.
    std::vector<Vector2> out;
    switch (kind) {
    case MapObjectType::Box:
    case MapObjectType::Tile: {
        // A tile object stands on its point; a box hangs from it.
        const float top = kind == MapObjectType::Tile ? obj.Y - obj.Height : obj.Y;
        // With X 10, Y 50, width 20 and height 30, a box covers y 50 to 80, while a tile has its
        // top at 50 - 30 = 20 and covers y 20 to 50.
        out = {{obj.X, top}, {obj.X + obj.Width, top}, {obj.X + obj.Width, top + obj.Height}, {obj.X, top + obj.Height}};
        break;
    }
    case MapObjectType::Ellipse: {
        // X and Y are the corner of the ellipse's bounding box, so the centre lies half a size
        // further. With 8 segments, a 20 by 10 ellipse at 0,0 starts at (20, 5) and reaches (10,
        // 10) at i = 2.
        const double cx = obj.X + obj.Width / 2.0, cy = obj.Y + obj.Height / 2.0;
        for (int32_t i = 0; i < segments; ++i) {
            const double a = 2 * std::numbers::pi * i / segments;
            out.emplace_back(static_cast<float>(cx + obj.Width / 2.0 * std::cos(a)),
                             static_cast<float>(cy + obj.Height / 2.0 * std::sin(a)));
        }
        break;
    }
    case MapObjectType::Polygon:
    case MapObjectType::Polyline:
        // The stored points are offsets from the object's position. A box or ellipse object
        // without points gives an empty outline here, which AddShape then refuses.
        for (const auto& p : obj.Points) out.emplace_back(obj.X + p.x, obj.Y + p.y);
        break;
    }
    if (obj.Rotation != 0) {
        // Clockwise on screen about the object's point.
        const double a = obj.Rotation * std::numbers::pi / 180.0, c = std::cos(a), s = std::sin(a);
        for (auto& p : out) {
            // Both offsets are taken before p is overwritten, since the new x and y each need the
            // old pair. For 90 degrees, a point 10 to the right of the object's point lands 10
            // below it, because y grows downwards. A tile turns about its bottom left corner,
            // which is where its point is.
            const double dx = p.x - obj.X, dy = p.y - obj.Y;
            p = {static_cast<float>(obj.X + dx * c - dy * s), static_cast<float>(obj.Y + dx * s + dy * c)};
        }
    }
    return out;
}

// Collider points are local to their game object, so its position is taken off. The list is passed
// by value so that a caller can move its own in.
std::vector<Vector2> Relative(std::vector<Vector2> points, const Vector2& origin) {
    for (auto& p : points) p = p - origin;
    return points;
}

// Run CheckFinite first: rounding a value that does not fit the integer type has no defined
// result. At 32 pixels to the unit, 1.5 becomes 1.5 * 32 * 100 = 4800.
ClipperLib::Path ToClip(const std::vector<Vector2>& points, double toPixels) {
    ClipperLib::Path path;
    path.reserve(points.size());
    for (const auto& p : points)
        path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(p.x * toPixels * kClipScale)),
                          static_cast<ClipperLib::cInt>(std::llround(p.y * toPixels * kClipScale)));
    return path;
}

// The inverse of ToClip, needing the same toPixels: 4800 / 100 / 32 gives 1.5 again. Positions
// come back rounded to a hundredth of a pixel.
std::vector<Vector2> FromClip(const ClipperLib::Path& path, double toPixels) {
    std::vector<Vector2> out;
    out.reserve(path.size());
    for (const auto& p : path)
        out.emplace_back(static_cast<float>(p.X / kClipScale / toPixels), static_cast<float>(p.Y / kClipScale / toPixels));
    return out;
}

// The centre and the size of the points' bounding box.
std::pair<Vector2, Vector2> Bounds(const std::vector<Vector2>& points) {
    // Needs at least one point, as the first one seeds the minimum and maximum. AddShape refuses
    // short polygons and polylines before it calls this.
    float minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (const auto& p : points) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    return {{(minX + maxX) / 2, (minY + maxY) / 2}, {maxX - minX, maxY - minY}};
}

// An existing body is reused, so adding several shapes to one object leaves it with one body. Its
// kinematic flag is overwritten with the latest options.
void AddBody(engine::GameObject& go, const ColliderOptions& o) {
    if (!o.createRigidbody) return;
    if (o.used2D) {
        auto body = go.GetComponent<engine::Rigidbody2D>();
        if (!body) body = go.AddComponent<engine::Rigidbody2D>();
        body->SetIsKinematic(o.rigidbodyIsKinematic);
    } else {
        auto body = go.GetComponent<engine::Rigidbody>();
        if (!body) body = go.AddComponent<engine::Rigidbody>();
        body->isKinematic = o.rigidbodyIsKinematic;
    }
}

// The reference points into the caller's shared object, so it is valid only while that object is
// kept alive.
const MapObject& Need(const std::shared_ptr<MapObject>& obj) {
    if (!obj) throw std::invalid_argument("Value cannot be null.\nParameter name: obj");
    return *obj;
}

// The whole text must be a number: "-3" is read, while "", " 12", "+5" and "12px" give nothing, as
// does a value too large for 64 bits.
std::optional<int64_t> Integer(const std::string& t) {
    int64_t v = 0;
    const char* end = t.data() + t.size();
    auto r = std::from_chars(t.data(), end, v);
    if (r.ec != std::errc() || r.ptr != end) return std::nullopt;
    return v;
}

}  // namespace

engine::Vector2 Map::ObjectPointToMap(float px, float py) const {
    // Both sizes are divisors below, so a map without a tile size puts every point at 0,0.
    if (TileWidth <= 0 || TileHeight <= 0) return {};
    const double TW = TileWidth, TH = TileHeight, W = Width;
    if (Orientation_ == Orientation::Isometric) {
        // Both axes count tile heights along the cell axes.
        const double tx = px / TH, ty = py / TH;
        // For a map 10 cells wide with 32 by 16 tiles, the point (32, 16) gives tx 2 and ty 1, so
        // x = (2 - 1 + 9) / 2 = 5 and y = -(2 + 1 + 1) * 16 / 64 = -1.
        return {static_cast<float>((tx - ty + W - 1) / 2), static_cast<float>(-(tx + ty + 1) * TH / (2 * TW))};
    }
    // All other orientations come here. One map unit is a tile width on both axes, and y is
    // negated to point up. With 32 by 32 tiles, (48, 16) gives tx 1.5 and ty 0.5, hence (1, -1).
    const double tx = px / TW, ty = py / TH;
    return {static_cast<float>(tx - 0.5), static_cast<float>(-(ty + 0.5) * TH / TW)};
}

// Finds the layer by the object's address, not its id or name, so a copy of a map object matches
// no layer. In that case, or when the layer has no scene object, the map's own object becomes the
// parent.
Map::GameObjectPtr Map::ObjectParent(const Tessmap::MapObject& obj) const {
    for (const auto& layer : Layers)
        if (auto ol = std::dynamic_pointer_cast<MapObjectLayer>(layer))
            for (const auto& o : ol->Objects)
                if (o.get() == &obj && ol->LayerGameObject) return ol->LayerGameObject;
    return MapObject;
}

// Builds the outline in pixels, converts it to map units, makes it relative to go and picks the
// simplest collider that fits. The kind is separate from obj.ObjectType so that callers can force
// a shape. Checks come before the first AddComponent, so a refused object leaves no collider
// behind.
void Map::AddShape(const GameObjectPtr& go, const Tessmap::MapObject& obj, const ColliderOptions& o, MapObjectType kind) {
    if (!go) throw std::invalid_argument("Value cannot be null.\nParameter name: gameObject");
    // Three is the fewest points that enclose an area, and the upper bound keeps the outline's
    // size in check whatever the setting says.
    const int32_t segments = std::clamp(EllipsoideColliderApproximation, 3, 1024);
    auto pixels = PixelOutline(obj, kind, segments);
    if ((kind == MapObjectType::Polygon && pixels.size() < 3) || (kind == MapObjectType::Polyline && pixels.size() < 2))
        Refuse(obj, "too few points for its shape");
    std::vector<Vector2> points;
    points.reserve(pixels.size());
    for (const auto& p : pixels) points.push_back(ObjectPointToMap(p.x, p.y));
    // Only later steps of the tile merging convert to integers, but the same range holds here, and
    // it keeps NaN and infinity out of the colliders.
    CheckFinite(obj, points, TileWidth);
    // The position must be set before this call, as GenerateShape does, because the shape is
    // stored relative to it. Only x and y are used; go's rotation and scale are not taken into
    // account.
    const engine::Vector3 at = go->transform()->localPosition();
    const Vector2 origin{at.x, at.y};
    // A box or circle stays one when the map does not skew it and the object is not turned.
    const bool upright = Orientation_ != Orientation::Isometric && obj.Rotation == 0;
    auto [centre, extent] = Bounds(points);
    // For a 32 by 32 box at 0,0 on 32 pixel tiles, the bounds have their centre at (0, -1) and the
    // object's point is (-0.5, -0.5). The collider gets offset (0.5, -0.5) and size (1, 1).
    centre = centre - origin;

    if (!o.used2D) {
        if (kind == MapObjectType::Polygon || kind == MapObjectType::Polyline)
            Refuse(obj, "3D colliders are boxes and spheres; a polygon or polyline takes a 2D collider");
        if (kind == MapObjectType::Ellipse) {
            auto sphere = go->AddComponent<engine::SphereCollider>();
            sphere->center = {centre.x, centre.y, 0};
            // A sphere has one radius, so the longer side decides: an extent of 2 by 1 gives
            // radius 1.
            sphere->radius = std::max(extent.x, extent.y) / 2;
        } else {
            // Built from the bounding box of the outline, so a turned or isometric box becomes an
            // upright one that encloses it. The depth comes from the options, since a map object
            // has none.
            auto box = go->AddComponent<engine::BoxCollider>();
            box->center = {centre.x, centre.y, 0};
            box->size = {extent.x, extent.y, o.colliderWidth};
        }
        // 3D colliders have no trigger flag in this engine; the rigid body still records it.
        AddBody(*go, o);
        return;
    }
    std::shared_ptr<engine::Collider2D> made;
    // A box collider holds just a size and an offset. A turned or isometric box therefore goes to
    // the polygon branch with its four corners.
    if ((kind == MapObjectType::Box || kind == MapObjectType::Tile) && upright) {
        auto box = go->AddComponent<engine::BoxCollider2D>();
        box->size = extent;
        box->offset = centre;
        made = box;
    } else if (kind == MapObjectType::Ellipse && upright && obj.Width == obj.Height) {
        // Equal pixel sizes suffice even with tiles that are not square: the tile height cancels
        // out in ObjectPointToMap, so both axes are scaled by the tile width.
        auto circle = go->AddComponent<engine::CircleCollider2D>();
        circle->radius = extent.x / 2;
        circle->offset = centre;
        made = circle;
    } else if (kind == MapObjectType::Polyline) {
        // Must be tested before the polygon branch, which would close the line into an area.
        auto edge = go->AddComponent<engine::EdgeCollider2D>();
        edge->points = Relative(std::move(points), origin);
        made = edge;
    } else {
        // Takes what the earlier branches leave: polygons, turned or isometric boxes and ellipses,
        // and ellipses whose width and height differ.
        auto polygon = go->AddComponent<engine::PolygonCollider2D>();
        polygon->points = Relative(std::move(points), origin);
        made = polygon;
    }
    made->isTrigger = o.isTrigger;
    AddBody(*go, o);
}

Map::GameObjectPtr Map::GenerateShape(const MapObjectPtr& obj, const ColliderOptions& o, MapObjectType kind) {
    Need(obj);
    // Need has already ruled out null, so obj can be read directly from here on.
    auto go = engine::GameObject::Create(obj->Name.empty() ? KindName(kind) : obj->Name);
    const auto parent = ObjectParent(*obj);
    if (parent) go->transform()->SetParent(parent->transform(), false);
    const Vector2 at = ObjectPointToMap(obj->X, obj->Y);
    // Must come before AddShape, which reads this position as the shape's origin. Otherwise the
    // collider would be shifted by the object's position.
    go->transform()->SetLocalPosition({at.x, at.y, o.zDepth});
    try {
        AddShape(go, *obj, o, kind);
    } catch (...) {
        // A refused shape would otherwise leave an empty object in the scene under its parent. The
        // caller still receives the original exception.
        engine::Object::DestroyImmediate(go);
        throw;
    }
    return go;
}

// Uses the object's position and size as a box whatever its own type is. The Generate methods
// create and place a new game object.
Map::GameObjectPtr Map::GenerateBoxCollider(const MapObjectPtr& obj, const ColliderOptions& o) {
    return GenerateShape(obj, o, MapObjectType::Box);
}
// The Add methods attach to the caller's object where it stands: they neither move it nor change
// its parent, and they do not destroy it on failure.
void Map::AddBoxCollider(const GameObjectPtr& go, const MapObjectPtr& obj, const ColliderOptions& o) {
    AddShape(go, Need(obj), o, MapObjectType::Box);
}
Map::GameObjectPtr Map::GenerateEllipseCollider(const MapObjectPtr& obj, const ColliderOptions& o) {
    return GenerateShape(obj, o, MapObjectType::Ellipse);
}
void Map::AddEllipseCollider(const GameObjectPtr& go, const MapObjectPtr& obj, const ColliderOptions& o) {
    AddShape(go, Need(obj), o, MapObjectType::Ellipse);
}
Map::GameObjectPtr Map::GeneratePolylineCollider(const MapObjectPtr& obj, const ColliderOptions& o) {
    return GenerateShape(obj, o, MapObjectType::Polyline);
}
void Map::AddPolylineCollider(const GameObjectPtr& go, const MapObjectPtr& obj, const ColliderOptions& o) {
    AddShape(go, Need(obj), o, MapObjectType::Polyline);
}
// Takes its corners from the object's points, so an object with fewer than three of them is
// refused.
Map::GameObjectPtr Map::GeneratePolygonCollider(const MapObjectPtr& obj, const ColliderOptions& o) {
    return GenerateShape(obj, o, MapObjectType::Polygon);
}
void Map::AddPolygonCollider(const GameObjectPtr& go, const MapObjectPtr& obj, const ColliderOptions& o) {
    AddShape(go, Need(obj), o, MapObjectType::Polygon);
}
// Lets the object's own type choose the shape. Need runs while the arguments are evaluated, so a
// null object is reported before its type is read.
Map::GameObjectPtr Map::GenerateCollider(const MapObjectPtr& obj, const ColliderOptions& o) {
    return GenerateShape(obj, o, Need(obj).ObjectType);
}
void Map::AddCollider(const GameObjectPtr& go, const MapObjectPtr& obj, const ColliderOptions& o) {
    AddShape(go, Need(obj), o, Need(obj).ObjectType);
}

std::vector<Map::GameObjectPtr> Map::GenerateCollidersFromLayer(const std::string& layerName, const ColliderOptions& o) {
    auto layer = GetObjectLayer(layerName);
    if (!layer) throw std::invalid_argument("The map has no object layer named '" + layerName + "'");
    std::vector<GameObjectPtr> out;
    out.reserve(layer->Objects.size());
    // Results keep the order of the layer's objects. An object that cannot be built ends the loop
    // with its exception.
    for (const auto& obj : layer->Objects) out.push_back(GenerateCollider(obj, o));
    return out;
}

// Produces at most one game object per tile layer. Closed shapes of neighbouring tiles are united,
// which removes the seams between them, while polylines stay separate edge colliders.
std::vector<Map::GameObjectPtr> Map::GenerateTileCollisions(const ColliderOptions& o) {
    if (!o.used2D) throw std::invalid_argument("Tile collisions are built as 2D colliders only");
    std::vector<GameObjectPtr> out;
    if (TileWidth <= 0) return out;
    // Clipping in map pixels, so the offset and the arc tolerance are in pixels.
    const double toPixels = TileWidth;
    const int32_t segments = std::clamp(EllipsoideColliderApproximation, 3, 1024);
    for (const auto& base : Layers) {
        auto layer = std::dynamic_pointer_cast<TileLayer>(base);
        if (!layer) continue;
        // Open lines enclose no area to unite, so they are kept apart and skip both the union and
        // the offset.
        ClipperLib::Paths shapes;
        std::vector<std::vector<Vector2>> lines;
        for (int32_t y = 0; y < layer->Height; ++y) {
            for (int32_t x = 0; x < layer->Width; ++x) {
                const uint32_t gid = layer->CellValue(x, y);
                // Zero marks an empty cell. Cells whose tile, tile set or collision shapes are not
                // found are passed over in the same way.
                if (gid == 0) continue;
                auto tile = Tiles.find(gid);
                if (tile == Tiles.end() || !tile->second->TileSet_) continue;
                const TileSet& set = *tile->second->TileSet_;
                auto objects = set.TilesObjects.find(gid);
                if (objects == set.TilesObjects.end() || objects->second.Collisions.empty()) continue;
                // The tile's image is centred on its placement; shapes are in its pixels (y
                // down), already divided by the map's tile width.
                const auto at = GetTileWorldPosition(static_cast<float>(x), static_cast<float>(y), set);
                // Half the tile set's own tile size, in map units, leads from the centre to the
                // corner. A 32 by 64 tile centred at (3, -2) on a map with 32 pixel tiles has its
                // corner at (2.5, -1).
                const Vector2 topLeft{at.x - static_cast<float>(set.TileWidth / toPixels / 2),
                                      at.y + static_cast<float>(set.TileHeight / toPixels / 2)};
                for (const auto& shape : objects->second.Collisions) {
                    // The outline calculation works in any unit, here map units. It must run
                    // before the y flip below, because its rotation assumes y pointing down.
                    auto points = PixelOutline(*shape, shape->ObjectType, segments);
                    // With the corner at (2.5, -1), the shape point (0.25, 0.5) becomes (2.75,
                    // -1.5).
                    for (auto& p : points) p = {topLeft.x + p.x, topLeft.y - p.y};
                    CheckFinite(*shape, points, toPixels);
                    if (shape->ObjectType == MapObjectType::Polyline) {
                        // Too short a line or polygon is dropped without a message here, whereas
                        // AddShape throws for it.
                        if (points.size() >= 2) lines.push_back(std::move(points));
                    } else if (points.size() >= 3) {
                        auto path = ToClip(points, toPixels);
                        // One winding for every shape, so the union adds them up.
                        if (!ClipperLib::Orientation(path)) ClipperLib::ReversePath(path);
                        shapes.push_back(std::move(path));
                    }
                }
            }
        }
        if (shapes.empty() && lines.empty()) continue;
        ClipperLib::Paths merged;
        if (!shapes.empty()) {
            ClipperLib::Clipper clipper;
            clipper.AddPaths(shapes, ClipperLib::ptSubject, true);
            // Two overlapping shapes of equal winding count as 2, which is still filled under the
            // non-zero rule. An even-odd rule would cut the overlap out.
            clipper.Execute(ClipperLib::ctUnion, merged, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            if (ClipperDeltaOffset != 0) {
                // The tolerance and the distance below are both in pixels and are scaled to
                // clipping units: a distance of 2 becomes 200. A positive distance grows the
                // shapes and a negative one shrinks them. The joins are round, so the arc
                // tolerance decides how many points a corner gets.
                ClipperLib::ClipperOffset offset(ClipperMiterLimit, ClipperArcTolerance * kClipScale);
                offset.AddPaths(merged, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
                ClipperLib::Paths grown;
                offset.Execute(grown, ClipperDeltaOffset * kClipScale);
                merged = std::move(grown);
            }
        }
        auto go = engine::GameObject::Create(layer->Name + " Collisions");
        if (layer->LayerGameObject) go->transform()->SetParent(layer->LayerGameObject->transform(), false);
        // Stays at 0,0 because the collider points are already measured from the layer's origin
        // and are not made relative to the object.
        go->transform()->SetLocalPosition({0, 0, o.zDepth});
        // Empty when the layer has only lines, or when a negative offset has shrunk the shapes to
        // nothing.
        if (!merged.empty()) {
            auto polygon = go->AddComponent<engine::PolygonCollider2D>();
            // Outer contours and holes alike become paths of one collider.
            for (std::size_t i = 0; i < merged.size(); ++i) polygon->SetPath(i, FromClip(merged[i], toPixels));
            polygon->isTrigger = o.isTrigger;
        }
        for (auto& line : lines) {
            auto edge = go->AddComponent<engine::EdgeCollider2D>();
            edge->points = std::move(line);
            edge->isTrigger = o.isTrigger;
        }
        AddBody(*go, o);
        out.push_back(std::move(go));
    }
    return out;
}

std::vector<Map::GameObjectPtr> Map::AddPrefabs(const std::string& layerName, int32_t layerDepth, bool addObjectName) {
    auto layer = GetObjectLayer(layerName);
    if (!layer) throw std::invalid_argument("The map has no object layer named '" + layerName + "'");
    std::vector<GameObjectPtr> out;
    for (const auto& obj : layer->Objects) {
        // The property names the template, so objects without it are ignored. An object whose
        // template does not load is logged and skipped, and the rest are still placed.
        if (!obj->HasProperty("-prefab")) continue;
        const std::string name = obj->GetPropertyAsString("-prefab");
        GameObjectPtr original = PrefabLoader ? PrefabLoader(name) : nullptr;
        if (!original) {
            engine::Debug::LogError("Map object " + std::to_string(obj->Id) + " names the template \"" + name +
                                    "\", which could not be loaded");
            continue;
        }
        auto go = engine::Instantiate(original, layer->LayerGameObject ? layer->LayerGameObject->transform() : nullptr);
        if (!go) continue;
        const Vector2 at = ObjectPointToMap(obj->X, obj->Y);
        // Set after instantiation under the layer's object, replacing the template's own local
        // position. The depth argument becomes z.
        go->transform()->SetLocalPosition({at.x, at.y, static_cast<float>(layerDepth)});
        if (addObjectName && !obj->Name.empty()) go->SetName(obj->Name);
        // Runs last, so the map's properties override what the template brought along.
        ApplyCustomProperties(go, obj);
        out.push_back(std::move(go));
    }
    return out;
}

// Entries are applied in document order, so a repeated key ends with its last valid value. Other
// keys, "-prefab" among them, are ignored. A value that does not fit is logged and leaves the
// setting as it was.
void Map::ApplyCustomProperties(const GameObjectPtr& go, const MapObjectPtr& obj) const {
    if (!go) throw std::invalid_argument("Value cannot be null.\nParameter name: gameObject");
    if (!Need(obj).Properties) return;
    auto refuse = [&](const std::string& key, const std::string& value) {
        engine::Debug::LogError("Map object " + std::to_string(obj->Id) + ": \"" + value + "\" does not fit " + key);
    };
    auto flag = [](const std::string& v) -> std::optional<bool> {
        // Only these spellings count; "TRUE" or "yes" is refused.
        if (v == "true" || v == "True" || v == "1") return true;
        if (v == "false" || v == "False" || v == "0") return false;
        return std::nullopt;
    };
    for (const auto& [key, value] : obj->Properties->entries) {
        if (key == "-tag") {
            go->tag = value;
        } else if (key == "-layer") {
            auto n = Integer(value);
            // A number is taken as the layer index and must be 0 to 31. "40" is refused, not
            // looked up as a name; text that is not a number goes to the name lookup.
            const int layer = n ? (*n >= 0 && *n <= 31 ? static_cast<int>(*n) : -1) : engine::LayerMask::NameToLayer(value);
            if (layer < 0) refuse(key, value);
            else engine::SetLayer(*go, layer);
        } else if (key == "-sortingLayerName") {
            for (const auto& r : go->GetComponentsInChildren<engine::Renderer>(true)) r->sortingLayerName = value;
        } else if (key == "-sortingOrder") {
            auto n = Integer(value);
            // Parsing in 64 bits lets a value such as 3000000000 be read and refused here, before
            // the cast could change it.
            if (!n || *n < INT32_MIN || *n > INT32_MAX) refuse(key, value);
            else
                for (const auto& r : go->GetComponentsInChildren<engine::Renderer>(true))
                    r->sortingOrder = static_cast<int>(*n);
        } else if (key == "-static") {
            if (auto b = flag(value)) go->isStatic = *b;
            else refuse(key, value);
        } else if (key == "-active") {
            if (auto b = flag(value)) go->SetActive(*b);
            else refuse(key, value);
        }
    }
}

}  // namespace Tessmap
