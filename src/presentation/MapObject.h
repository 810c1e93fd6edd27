#pragma once
// One object of a tile map's object layer: a box, ellipse, polygon, polyline or tile object,
// in map pixels as the document gives it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "lua/Opaque.h"
#include "presentation/MapLayer.h"

namespace Tessmap {

enum class MapObjectType : uint8_t { Box, Ellipse, Polygon, Polyline, Tile };

class MapObject {
public:
    std::string Name;
    std::string Type;
    int32_t Id = 0;
    MapObjectType ObjectType = MapObjectType::Box;
    // Top-left corner and size in map pixels; a tile object's gid.
    float X = 0, Y = 0, Width = 0, Height = 0, Rotation = 0;
    uint32_t Gid = 0;
    bool Visible = true;
    // Points of a polygon or polyline, relative to (X, Y).
    std::vector<engine::Vector2> Points;
    std::shared_ptr<PropertyCollection> Properties;

    std::string GetPropertyAsString(const std::string& name) const { return PropertyReader::AsString(Properties, name); }
    bool HasProperty(const std::string& name) const { return PropertyReader::Has(Properties, name); }
};

}  // namespace Tessmap

// A TMX object has no script class: scripts get it as an opaque value (identity kept), which
// the map's object and collider members take back.
template <>
struct lua::OpaqueName<Tessmap::MapObject> {
    static std::string Get() { return "Tessmap.MapObject"; }
};
template <>
struct lua::HasOwnSharedTraits<Tessmap::MapObject> : std::true_type {};
template <>
struct lua::Traits<std::shared_ptr<Tessmap::MapObject>> {
    using Opaque = lua::Traits<lua::Opaque<Tessmap::MapObject>>;
    static void Push(lua_State* L, const std::shared_ptr<Tessmap::MapObject>& v) { Opaque::Push(L, {v}); }
    static std::shared_ptr<Tessmap::MapObject> Check(lua_State* L, int idx) { return Opaque::Check(L, idx).ptr; }
    static bool Is(lua_State* L, int idx) { return Opaque::Is(L, idx); }
};
