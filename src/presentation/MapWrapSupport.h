#pragma once
// What the tile-map bindings share: the values that cross as opaque values and the live view of
// a tile layer's cells.
#include <map>
#include <memory>
#include <vector>

#include "lua/Opaque.h"
#include "lua/Stack.h"
#include "presentation/Map.h"

namespace Orv::MapWrap {

using Tessmap::PropertyCollection;
using TileDictionary = std::map<uint32_t, std::shared_ptr<Tessmap::Tile>>;
using TileSetList = std::vector<std::shared_ptr<Tessmap::TileSet>>;

// Opaque values hold their object alive; these share the map's own containers.
inline std::shared_ptr<TileDictionary> TileDictionaryOf(Tessmap::Map& m) {
    return std::shared_ptr<TileDictionary>(m.shared_from_this(), &m.Tiles);
}
inline std::shared_ptr<TileSetList> TileSetListOf(Tessmap::Map& m) {
    return std::shared_ptr<TileSetList>(m.shared_from_this(), &m.TileSets);
}

inline std::vector<bool> GetPerLayer(const Tessmap::Map& m) { return m.PerLayerMakeUniqueTiles; }
inline void SetPerLayer(Tessmap::Map& m, std::vector<bool> v) { m.PerLayerMakeUniqueTiles = std::move(v); }

// A tile layer's Data as scripts see it: reads and writes go to the layer itself.
class CellArray final : public lua::ArrayBase {
public:
    explicit CellArray(std::shared_ptr<Tessmap::TileLayer> layer) : m_layer(std::move(layer)) {}
    size_t Length() const override { return m_layer->Data.size(); }
    void PushAt(lua_State* L, size_t i) const override { lua::Traits<uint32_t>::Push(L, m_layer->Data[i]); }
    void SetAt(lua_State* L, size_t i, int idx) override { m_layer->Data[i] = lua::Traits<uint32_t>::Check(L, idx); }
    const char* ElementName() const override { return lua::detail::ElementNameOf<uint32_t>(); }

private:
    std::shared_ptr<Tessmap::TileLayer> m_layer;
};

}  // namespace Orv::MapWrap

template <>
struct lua::OpaqueName<Tessmap::PropertyCollection> {
    static std::string Get() { return "Tessmap.PropertyCollection"; }
};
template <>
struct lua::OpaqueName<Orv::MapWrap::TileDictionary> {
    static std::string Get() { return "Tessmap.TileDictionary"; }
};
template <>
struct lua::OpaqueName<Orv::MapWrap::TileSetList> {
    static std::string Get() { return "Tessmap.TileSetList"; }
};
template <>
struct lua::OpaqueName<Tessmap::Tile::Queue> {
    static std::string Get() { return "Tessmap.TileQueue"; }
};
