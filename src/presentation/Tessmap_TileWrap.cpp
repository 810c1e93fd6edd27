// Tiles as scripts see them (module Tessmap), with the process-wide pool.
#include "lua/Bind.h"
#include "presentation/MapWrapSupport.h"
#include "scripting/Wraps.h"

using Tessmap::Tile;
using namespace Orv::MapWrap;

namespace {

// Opaque handles are unwrapped to their pointers here, because the Tile constructors take the
// pointers themselves. This form starts from a finished sprite and a width.
std::shared_ptr<Tile> NewWithSprite(lua::Opaque<Tessmap::TileSet> set, const std::shared_ptr<engine::Sprite>& sprite,
                                    int32_t id, int32_t width) {
    return std::make_shared<Tile>(set.ptr, sprite, id, width);
}
// This form starts from a source rectangle and brings its own property collection, where the
// sprite form passes none.
std::shared_ptr<Tile> NewWithSource(lua::Opaque<Tessmap::TileSet> set, const engine::Rect& source, int32_t id,
                                    lua::Opaque<PropertyCollection> properties) {
    return std::make_shared<Tile>(set.ptr, source, id, properties.ptr);
}

// The pool belongs to the class, so neither accessor takes a tile. Replacing it affects every user
// of Tile::Cache, not one map.
lua::Opaque<Tile::Queue> GetCache() { return {Tile::Cache()}; }
void SetCache(lua::Opaque<Tile::Queue> q) { Tile::SetCache(q.ptr); }

lua::Opaque<PropertyCollection> Properties(const Tile& t) { return {t.Properties}; }
lua::Opaque<Tessmap::TileSet> GetTileSet(const Tile& t) { return {t.TileSet_}; }
void SetTileSet(Tile& t, lua::Opaque<Tessmap::TileSet> s) {
    // The test comes before the assignment, so a refused null leaves the tile with the set it had.
    if (!s.ptr) throw std::invalid_argument("Value cannot be null.\nParameter name: tileSet");
    t.TileSet_ = s.ptr;
}
lua::Opaque<Tessmap::SpriteEffects> GetEffects(const Tile& t) { return {t.SpriteEffects_}; }
void SetEffects(Tile& t, lua::Opaque<Tessmap::SpriteEffects> e) {
    // Null is accepted here, unlike for the tile set: it stands for default effects, and a fresh
    // object is stored so that the field is not null after this call.
    t.SpriteEffects_ = e.ptr ? e.ptr : std::make_shared<Tessmap::SpriteEffects>();
}
lua::Opaque<engine::SpriteRenderer> Renderer(const Tile& t) { return {t.TileRenderer}; }

}  // namespace

void Tessmap_TileWrap::Register(lua::Registrar& r) {
    r.BeginClass<Tile>("Tile");
    // Both factories take four arguments, so the second and fourth decide: a sprite and an
    // integer, or a rectangle and a property collection.
    r.RegFunction("New", lua::New<lua::Factory<&NewWithSprite>, lua::Factory<&NewWithSource>>);
    r.RegFunction("CreateTileObject", lua::Method<&Tile::CreateTileObject>);
    r.RegFunction("Clone", lua::Method<&Tile::Clone>);
    r.RegFunction("recycle", lua::Method<&Tile::recycle>);
    r.RegFunction("GetPropertyAsString", lua::Method<&Tile::GetPropertyAsString>);
    r.RegFunction("GetPropertyAsBoolean", lua::Method<&Tile::GetPropertyAsBoolean>);
    r.RegFunction("GetPropertyAsInt", lua::Method<&Tile::GetPropertyAsInt>);
    r.RegFunction("GetPropertyAsFloat", lua::Method<&Tile::GetPropertyAsFloat>);
    r.RegFunction("HasProperty", lua::Method<&Tile::HasProperty>);
    r.RegVar("Cache", lua::Getter<&GetCache>, lua::Setter<&SetCache>);
    r.RegVar("OriginalID", lua::Getter<&Tile::OriginalID>, nullptr);
    r.RegVar("Source", lua::Getter<&Tile::Source>, nullptr);
    r.RegVar("Properties", lua::Getter<&Properties>, nullptr);
    r.RegVar("MapTileWidth", lua::Getter<&Tile::MapTileWidth>, nullptr);
    r.RegVar("TileRenderer", lua::Getter<&Renderer>, nullptr);
    // Writing this stores the number in the field alone; OriginalID stays readable but has no
    // setter.
    r.RegVar("CurrentID", lua::Getter<&Tile::CurrentID>, lua::Setter<&Tile::CurrentID>);
    r.RegVar("TileSet", lua::Getter<&GetTileSet>, lua::Setter<&SetTileSet>);
    r.RegVar("Color", lua::Getter<&Tile::Color>, lua::Setter<&Tile::Color>);
    r.RegVar("SpriteEffects", lua::Getter<&GetEffects>, lua::Setter<&SetEffects>);
    r.RegVar("TileGameObject", lua::Getter<&Tile::TileGameObject>, lua::Setter<&Tile::TileGameObject>);
    r.RegVar("TileSprite", lua::Getter<&Tile::TileSprite>, lua::Setter<&Tile::TileSprite>);
    r.EndClass();
}
