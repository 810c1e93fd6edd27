// Tile-map layers as scripts see them (module Tessmap): the base layer and the tile layer.
#include "lua/Bind.h"
#include "lua/Guard.h"
#include "presentation/MapWrapSupport.h"
#include "scripting/Wraps.h"

using Tessmap::Layer;
using Tessmap::TileLayer;
using namespace Orv::MapWrap;

namespace {

// The collection goes out as an opaque handle and not as a script table; single values are read
// through the GetPropertyAs functions and HasProperty registered below.
lua::Opaque<PropertyCollection> Properties(const Layer& l) { return {l.Properties}; }

// Body of the Data getter, working on the Lua stack itself. It pushes an array object that holds a
// shared pointer to the layer, so the layer stays alive for as long as the array does, even if the
// script drops the layer. The returned 1 is the number of values left on the stack.
int DataBody(lua_State* L) {
    TileLayer* self = lua::detail::ReadSelf<TileLayer>(L);
    // shared_from_this needs a layer already owned by a shared_ptr and throws std::bad_weak_ptr
    // otherwise; New meets this through make_shared. The cast is static because self was already
    // read as a TileLayer.
    auto layer = std::static_pointer_cast<TileLayer>(self->shared_from_this());
    lua::detail::PushArray(L, std::make_shared<CellArray>(std::move(layer)));
    return 1;
}

// Writing is not the mirror of reading: it takes a plain vector and replaces the cells in one go.
// No SetupTile or DestroyTile call follows from it.
void SetData(TileLayer& l, std::vector<uint32_t> data) { l.Data = std::move(data); }
lua::Opaque<Tessmap::TileGrid> Tiles(const TileLayer& l) { return {l.Tiles}; }

std::shared_ptr<TileLayer> New(const std::shared_ptr<Tessmap::MapNode>& node, const std::shared_ptr<Tessmap::Map>& map,
                               int32_t depth, bool makeUnique, std::vector<std::shared_ptr<engine::Material>> materials) {
    return std::make_shared<TileLayer>(node, map, depth, makeUnique, std::move(materials));
}

bool SetTile3(TileLayer& l, float x, float y, int32_t id) { return l.SetTileF(x, y, id); }
// Both forms pass float coordinates to SetTileF and return its result. They carry different names
// because the address of an overloaded function would be ambiguous as a template argument below.
bool SetTile4(TileLayer& l, float x, float y, int32_t id, lua::Opaque<Tessmap::TileSet> set) {
    return l.SetTileF(x, y, id, set.ptr);
}

}  // namespace

void Tessmap_LayerWrap::Register(lua::Registrar& r) {
    r.BeginClass<Layer>("Layer");
    r.RegFunction("GetPropertyAsString", lua::Method<&Layer::GetPropertyAsString>);
    r.RegFunction("GetPropertyAsBoolean", lua::Method<&Layer::GetPropertyAsBoolean>);
    r.RegFunction("GetPropertyAsInt", lua::Method<&Layer::GetPropertyAsInt>);
    r.RegFunction("GetPropertyAsFloat", lua::Method<&Layer::GetPropertyAsFloat>);
    r.RegFunction("HasProperty", lua::Method<&Layer::HasProperty>);
    r.RegVar("Name", lua::Getter<&Layer::Name>, lua::Setter<&Layer::Name>);
    r.RegVar("LayerDepth", lua::Getter<&Layer::LayerDepth>, lua::Setter<&Layer::LayerDepth>);
    r.RegVar("Visible", lua::Getter<&Layer::Visible>, lua::Setter<&Layer::Visible>);
    r.RegVar("Opacity", lua::Getter<&Layer::Opacity>, lua::Setter<&Layer::Opacity>);
    r.RegVar("Width", lua::Getter<&Layer::Width>, nullptr);
    r.RegVar("Height", lua::Getter<&Layer::Height>, nullptr);
    r.RegVar("Properties", lua::Getter<&Properties>, nullptr);
    r.RegVar("LayerGameObject", lua::Getter<&Layer::LayerGameObject>, nullptr);
    r.EndClass();
}

void Tessmap_TileLayerWrap::Register(lua::Registrar& r) {
    r.BeginClass<TileLayer, Layer>("TileLayer");
    r.RegFunction("New", lua::New<lua::Factory<&New>>);
    r.RegFunction("SetupTile", lua::Method<&TileLayer::SetupTile>);
    r.RegFunction("DestroyTile", lua::Method<&TileLayer::DestroyTile>);
    r.RegFunction("GetTile", lua::Method<&TileLayer::GetTile>);
    r.RegFunction("GetProperty", lua::Method<&TileLayer::GetProperty>);
    r.RegFunction("HasPropertyValue", lua::Method<&TileLayer::HasPropertyValue>);
    r.RegFunction("SetTile", lua::ExtensionOverloads<&SetTile3, &SetTile4>);
    // DataBody takes the lua_State directly, so it is registered through Guarded, while the setter
    // is an ordinary function that Setter can adapt.
    r.RegVar("Data", &lua::detail::Guarded<&DataBody>, lua::Setter<&SetData>);
    r.RegVar("SortingOrderStart", lua::Getter<&TileLayer::SortingOrderStart>, lua::Setter<&TileLayer::SortingOrderStart>);
    r.RegVar("MakeUniqueTiles", lua::Getter<&TileLayer::MakeUniqueTiles>, lua::Setter<&TileLayer::MakeUniqueTiles>);
    r.RegVar("Tiles", lua::Getter<&Tiles>, nullptr);
    r.EndClass();
}
