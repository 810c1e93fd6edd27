// The cells of a loaded map: tiles set up and released from the process-wide pool, the cell
// placement and its inverse, layer lookups and the map's text.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "engine/Transform.h"
#include "presentation/Map.h"

namespace Tessmap {

// Tiles -------------------------------------------------------------------------------------

Tile::Tile(std::shared_ptr<TileSet> tileSet, std::shared_ptr<engine::Sprite> sprite, int32_t id, int32_t tileWidth)
    : OriginalID(id), CurrentID(id), TileSet_(std::move(tileSet)), TileSprite(std::move(sprite)) {
    // The member is tested because the parameter has been moved from by now. The set must exist,
    // since its width is the fallback below.
    if (!TileSet_) throw std::invalid_argument("Value cannot be null.\nParameter name: tileSet");
    Properties = std::make_shared<PropertyCollection>();
    MapTileWidth = tileWidth > 0 ? tileWidth : TileSet_->TileWidth;
    if (TileSprite) TileSprite->SetName(std::to_string(id));
}

Tile::Tile(std::shared_ptr<TileSet> tileSet, engine::Rect source, int32_t id, std::shared_ptr<PropertyCollection> properties)
    : OriginalID(id), CurrentID(id), TileSet_(std::move(tileSet)), Source(source), Properties(std::move(properties)) {
    if (!TileSet_) throw std::invalid_argument("Value cannot be null.\nParameter name: tileSet");
    if (!Properties) Properties = std::make_shared<PropertyCollection>();
    MapTileWidth = TileSet_->TileWidth;
}

std::shared_ptr<Tile::Queue>& Tile::Cache() {
    static std::shared_ptr<Queue> cache = std::make_shared<Queue>();
    return cache;
}

// Makes a placeable tile from this prototype, reusing the longest-waiting pooled tile before
// building a new one. The prototype must still have its tile set, which a recycled tile has
// dropped. Properties are shared with the prototype, not copied.
std::shared_ptr<Tile> Tile::Clone() const {
    std::shared_ptr<Tile> t;
    auto& cache = Cache();
    if (!cache->empty()) {
        t = cache->front();
        cache->pop_front();
        if (engine::IsAlive(t->TileGameObject)) t->TileGameObject->SetActive(true);
        t->OriginalID = t->CurrentID = OriginalID;
        t->TileSet_ = TileSet_;
        t->Source = Source;
        t->Properties = Properties ? Properties : std::make_shared<PropertyCollection>();
        t->Color = engine::Color::white();
        t->MapTileWidth = TileSet_->TileWidth;
    } else {
        t = std::make_shared<Tile>(TileSet_, Source, OriginalID, Properties);
    }
    // Needed on both paths: a pooled tile still carries its former sprite, and the constructor
    // takes no sprite and sets the width from the tile set.
    t->TileSprite = TileSprite;
    t->SpriteEffects_ = SpriteEffects_;
    t->MapTileWidth = MapTileWidth;
    return t;
}

void Tile::CreateTileObject(const std::string& name, const std::shared_ptr<engine::GameObject>& parent,
                            const std::string& sortingLayerName, int32_t sortingOrder, const engine::Vector3& position,
                            const std::vector<std::shared_ptr<engine::Material>>& materials, float opacity) {
    // A pooled tile brings its old object along. If that object is gone, its renderer is of no use
    // either and the pointer is dropped.
    if (!engine::IsAlive(TileGameObject)) {
        TileGameObject = engine::GameObject::Create(name);
        TileRenderer = nullptr;
    } else {
        TileGameObject->SetName(name);
    }
    if (parent) TileGameObject->transform()->SetParent(parent->transform(), false);
    if (!engine::IsAlive(TileRenderer)) TileRenderer = TileGameObject->AddComponent<engine::SpriteRenderer>();
    TileRenderer->sprite = TileSprite;
    TileRenderer->sortingLayerName = engine::SortingLayer::Resolve(sortingLayerName);
    TileRenderer->sortingOrder = sortingOrder;
    TileGameObject->transform()->SetLocalScale({1, 1, 0});
    TileGameObject->transform()->SetLocalPosition(position);
    const auto& texture = TileSet_ ? TileSet_->Texture : nullptr;
    if (texture) {
        for (const auto& m : materials) {
            auto main = m ? m->GetTexture("_MainTex") : nullptr;
            // Materials are matched by texture name and the first match wins; without a match the
            // renderer keeps the material it had.
            if (main && main->GetName() == texture->GetName()) {
                TileRenderer->sharedMaterial = m;
                break;
            }
        }
    }
    // The material is shared: every tile drawn with it takes the layer's opacity.
    if (opacity < 1 && TileRenderer->sharedMaterial) TileRenderer->sharedMaterial->SetColor("_Color", {1, 1, 1, opacity});
}

void Tile::recycle() {
    // shared_from_this needs the tile to be owned by a shared_ptr. Callers take the tile out of
    // its grid first, so that a cell and the pool do not both hold it.
    Cache()->push_back(shared_from_this());
    // A pooled tile keeps nothing of its map: Clone gives it the next tile set, and the set's
    // own tiles hold the set, so a pooled tile holding it would keep a gone map's sets alive.
    TileSet_.reset();
    if (engine::IsAlive(TileGameObject)) TileGameObject->SetActive(false);
}

// Grids and layers --------------------------------------------------------------------------

void TileGrid::Add(int64_t key, std::shared_ptr<Tile> tile) {
    // emplace leaves an occupied cell as it is and the throw reports it; overwriting would lose a
    // tile without recycling it. SetupTile and SetTileFrom look for a tile first.
    if (!m_cells.emplace(key, std::move(tile)).second)
        throw std::logic_error("The cell " + std::to_string(key) + " already holds a tile");
}

std::shared_ptr<Tile> TileGrid::Get(int64_t key) const {
    auto it = m_cells.find(key);
    return it == m_cells.end() ? nullptr : it->second;
}

std::shared_ptr<Tile> TileGrid::Erase(int64_t key) {
    auto it = m_cells.find(key);
    if (it == m_cells.end()) return nullptr;
    // Moved out before its entry is erased, so the caller owns the tile and can recycle it.
    auto t = std::move(it->second);
    m_cells.erase(it);
    return t;
}

// Data is stored row by row: (3, 2) in a layer 100 wide is Data[203]. Cells outside the layer or
// past the end of a short Data read as 0.
uint32_t TileLayer::CellValue(int32_t x, int32_t y) const {
    if (!Contains(x, y)) return 0;
    const auto i = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(Width);
    return i < Data.size() ? Data[i] : 0;
}

// Puts a clone of the prototype on the cell, which must be empty because Add throws otherwise.
// Nothing is placed once the map is gone, as BaseMap is a weak pointer.
void TileLayer::PlaceTile(int32_t x, int32_t y, const std::shared_ptr<Tile>& prototype) {
    auto map = BaseMap.lock();
    if (!map) return;
    auto tile = prototype->Clone();
    std::ostringstream name;
    name << Name << '[' << x << ", " << y << ']';
    tile->CreateTileObject(name.str(), LayerGameObject, Name, SortingOrderStart,
                           map->GetTileWorldPosition(static_cast<float>(x), static_cast<float>(y), *tile->TileSet_),
                           BaseMaterials, Opacity);
    Tiles->Add(TileGrid::Key(x, y, Width), std::move(tile));
}

void TileLayer::SetupTile(int32_t x, int32_t y) {
    // A cell that already has a tile is left alone, so a tile changed by SetTile is kept.
    if (!Contains(x, y) || Tiles->Has(TileGrid::Key(x, y, Width))) return;
    auto map = BaseMap.lock();
    if (!map) return;
    auto it = map->Tiles.find(CellValue(x, y));  // unmasked: flipped cells match no tile
    if (it == map->Tiles.end()) return;
    PlaceTile(x, y, it->second);
}

void TileLayer::DestroyTile(int32_t x, int32_t y) {
    if (auto t = Tiles->Erase(TileGrid::Key(x, y, Width))) t->recycle();
}

std::shared_ptr<Tile> TileLayer::GetTile(int32_t x, int32_t y) const { return Tiles->Get(TileGrid::Key(x, y, Width)); }

std::string TileLayer::GetProperty(int32_t x, int32_t y, const std::string& name) const {
    auto t = GetTile(x, y);
    return t ? t->GetPropertyAsString(name) : std::string();
}

bool TileLayer::HasPropertyValue(int32_t x, int32_t y, const std::string& name, const std::string& value) const {
    auto t = GetTile(x, y);
    // Tells a missing tile from an empty property, which GetProperty does not: with an empty
    // `value` this is false where no tile is set up.
    return t && t->GetPropertyAsString(name) == value;
}

// Changes one cell if MakeUniqueTiles allows it. A negative id clears the cell and returns true
// even if it was empty; an id not in `tiles` returns false and leaves the cell as it is.
bool TileLayer::SetTileFrom(int32_t x, int32_t y, int32_t id, const std::map<uint32_t, std::shared_ptr<Tile>>& tiles) {
    if (!Contains(x, y) || !MakeUniqueTiles) return false;
    const int64_t key = TileGrid::Key(x, y, Width);
    if (id < 0) {
        if (auto t = Tiles->Erase(key)) t->recycle();
        return true;
    }
    auto it = tiles.find(static_cast<uint32_t>(id));
    if (it == tiles.end()) return false;
    if (auto current = Tiles->Get(key)) {
        // An occupied cell changes its sprite and CurrentID. OriginalID, TileSet_ and Properties
        // stay, so GetProperty answers as before.
        current->TileSprite = it->second->TileSprite;
        if (engine::IsAlive(current->TileRenderer)) current->TileRenderer->sprite = current->TileSprite;
        current->CurrentID = id;
    } else {
        PlaceTile(x, y, it->second);
    }
    return true;
}

bool TileLayer::SetTile(int32_t x, int32_t y, int32_t id) {
    auto map = BaseMap.lock();
    return map && SetTileFrom(x, y, id, map->Tiles);
}

bool TileLayer::SetTile(int32_t x, int32_t y, int32_t id, const std::shared_ptr<TileSet>& tileSet) {
    return tileSet && SetTileFrom(x, y, id, tileSet->Tiles);
}

namespace {
// Rounds down, so -0.5 gives cell -1 where a plain cast would give 0. The range test is negated so
// that NaN, which fails both comparisons, throws too.
int32_t Floor(float v) {
    const double f = std::floor(static_cast<double>(v));
    if (!(f >= INT32_MIN && f <= INT32_MAX)) throw std::invalid_argument("The cell coordinate is out of range");
    return static_cast<int32_t>(f);
}
}  // namespace

bool TileLayer::SetTileF(float x, float y, int32_t id) { return SetTile(Floor(x), Floor(y), id); }
bool TileLayer::SetTileF(float x, float y, int32_t id, const std::shared_ptr<TileSet>& tileSet) {
    return SetTile(Floor(x), Floor(y), id, tileSet);
}

void TileLayer::RecycleWithin(int32_t width, int32_t height) {
    // The walk order decides which pooled tile a later cell gets back: x outer, y inner, as a
    // walk over every cell of the map would give, but visiting only the set-up cells.
    std::vector<std::pair<int32_t, int32_t>> cells;
    cells.reserve(Tiles->Count());
    // Cells are collected first because DestroyTile erases from the grid being walked.
    for (const auto& [key, tile] : Tiles->Cells()) {
        (void)tile;
        if (Width <= 0) continue;
        // Undoes key = x + y * Width with the quotient rounded down. For Width 100, key 203 gives
        // (3, 2), and key -1 gives y = -1 and x = 99, which the next test drops.
        const int64_t y = key >= 0 ? key / Width : -((-key + Width - 1) / Width);
        const int64_t x = key - y * Width;
        if (x >= 0 && y >= 0 && x < width && y < height) cells.emplace_back(static_cast<int32_t>(x), static_cast<int32_t>(y));
    }
    std::sort(cells.begin(), cells.end());
    for (const auto& [x, y] : cells) DestroyTile(x, y);
}

// The map's cells ---------------------------------------------------------------------------

void Map::SetupTile(int32_t x, int32_t y, bool onlyActive) {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return;
    for (const auto& layer : Layers) {
        auto tl = std::dynamic_pointer_cast<TileLayer>(layer);
        if (!tl) continue;
        // DestroyTile has no such filter, so tiles of a layer hidden after set-up are still
        // released.
        if (onlyActive && !(tl->LayerGameObject && tl->LayerGameObject->activeInHierarchy())) continue;
        tl->SetupTile(x, y);
    }
}

void Map::DestroyTile(int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return;
    for (const auto& layer : Layers)
        if (auto tl = std::dynamic_pointer_cast<TileLayer>(layer)) tl->DestroyTile(x, y);
}

void Map::DestroyAllTile() {
    for (const auto& layer : Layers)
        if (auto tl = std::dynamic_pointer_cast<TileLayer>(layer)) tl->RecycleWithin(Width, Height);
}

// Placement ---------------------------------------------------------------------------------

engine::Vector3 Map::GetTileWorldPosition(float x, float y, const TileSet& ts) const {
    // Rows further down the map get lower y values. The map's cell width is the unit for the tile
    // set's offsets, which are added at the end.
    const double TW = TileWidth, TH = TileHeight, tw = ts.TileWidth, th = ts.TileHeight, W = Width;
    double px = 0, py = 0;
    switch (Orientation_) {
    case Orientation::Orthogonal:
        px = x;
        py = (-static_cast<double>(y) - 1) * TH / (tw == th ? TW : tw);
        break;
    case Orientation::Isometric:
        // With W = 100 and cells and tiles of 64 by 32, cell (3, 2) gives px = 101 / 2 - 0.5 = 50
        // and py = -5 * 32 / 128 - 0.5 = -1.75, the centre IsObjectGrid uses.
        px = (x - y + W) / 2 - tw / (2 * TW);
        py = -(static_cast<double>(x) + y) * TH / (2 * TW) - TH / TW;
        break;
    case Orientation::Staggered: {
        px = x * TW / tw;
        const int64_t iy = static_cast<int64_t>(y);
        // Odd rows move right by half a cell when tile and cell are equally wide. With 64 by 32
        // cells, row 3 gets px + 0.5 and py = -5 * 32 / 128 = -1.25.
        if (iy > 0 && iy % 2 == 1) px += TW / (2 * tw);
        py = (-2 - static_cast<double>(y)) * TH / (2 * tw);
        break;
    }
    }
    px += ts.TileOffsetX / TW;
    py += ts.TileOffsetY / TW;
    return {static_cast<float>(px), static_cast<float>(py), 0};
}

// Prefers the set of the tile with the lowest id, as Tiles is ordered by key. The returned pointer
// does not own the set.
const TileSet* Map::FirstTileSet() const {
    if (!Tiles.empty()) return Tiles.begin()->second->TileSet_.get();
    return TileSets.empty() ? nullptr : TileSets.front().get();
}

engine::Vector2 Map::WorldPointToTiledPosition(const engine::Vector2& p) const {
    // The inverse of the placement of a tile whose tile set is as large as the map's cells,
    // so that a cell's placement maps back to the cell.
    const double TW = TileWidth, TH = TileHeight, W = Width;
    switch (Orientation_) {
    case Orientation::Orthogonal:
        return {p.x, static_cast<float>(-p.y * TW / TH - 1)};
    case Orientation::Isometric: {
        // For p = (50, -1.75), W = 100 and 64 by 32 cells, a = 1 and b = 1.25 * 4 = 5, which gives
        // back cell (3, 2).
        const double a = 2 * p.x - W + 1;              // x - y
        const double b = -(p.y + TH / TW) * 2 * TW / TH;  // x + y
        return {static_cast<float>((a + b) / 2), static_cast<float>((b - a) / 2)};
    }
    case Orientation::Staggered: {
        const double y = -p.y * 2 * TW / TH - 2;
        // Rounded, not cut off: row 3 may come back as 2.9999, and cutting that to 2 would miss
        // the half-cell shift of odd rows.
        const int64_t iy = static_cast<int64_t>(std::llround(y));
        double x = p.x;
        if (iy > 0 && iy % 2 == 1) x -= 0.5;
        return {static_cast<float>(x), static_cast<float>(y)};
    }
    }
    return {};
}

engine::Vector2 Map::WorldPointToTileIndex(const engine::Vector2& p) const {
    const auto t = WorldPointToTiledPosition(p);
    // The small margin makes up for float error that leaves a cell's own position just short:
    // 2.99996 becomes 3, not 2.
    return {std::floor(t.x + 1e-4f), std::floor(t.y + 1e-4f)};
}

engine::Vector3 Map::TiledPositionToWorldPoint(float x, float y, float z, const std::shared_ptr<Tile>& tile) const {
    // The tile's own set decides the size, then the map's first set, and a set as large as a map
    // cell if there is neither. A recycled tile has no set and takes the second choice.
    const TileSet* ts = tile && tile->TileSet_ ? tile->TileSet_.get() : FirstTileSet();
    TileSet cell;
    cell.TileWidth = TileWidth;
    cell.TileHeight = TileHeight;
    auto v = GetTileWorldPosition(x, y, ts ? *ts : cell);
    v.z = z;
    return v;
}

engine::Vector2 Map::TiledPositionToWorldPoint(float x, float y, const std::shared_ptr<Tile>& tile) const {
    const auto v = TiledPositionToWorldPoint(x, y, 0, tile);
    return {v.x, v.y};
}

engine::Vector2 Map::TiledPositionToWorldPoint(const engine::Vector2& p, const std::shared_ptr<Tile>& tile) const {
    return TiledPositionToWorldPoint(p.x, p.y, tile);
}

int32_t Map::GetSortingOrder(int32_t x, int32_t y) const {
    // Later-drawn cells rank higher: the walk of the render order over the rows.
    int64_t col = x, row = y;
    // On a 100 by 50 map, cell (3, 2) ranks DefaultSortingOrder + 203 with Right_Down. With
    // Left_Up it has col 96 and row 47, so it ranks + 4796.
    switch (RenderOrder) {
    case MapRenderOrder::Right_Down: break;
    case MapRenderOrder::Right_Up: row = int64_t{Height} - 1 - y; break;
    case MapRenderOrder::Left_Down: col = int64_t{Width} - 1 - x; break;
    case MapRenderOrder::Left_Up:
        col = int64_t{Width} - 1 - x;
        row = int64_t{Height} - 1 - y;
        break;
    }
    const int64_t rank = int64_t{DefaultSortingOrder} + row * Width + col;
    return static_cast<int32_t>(std::clamp<int64_t>(rank, INT32_MIN, INT32_MAX));
}

int32_t Map::GetSortingOrderF(float x, float y) const {
    auto r = [](float v) {
        // Rounds to the nearest cell, unlike SetTileF, which rounds down: 2.7 is cell 3 here.
        // Halves go to the even neighbour in the default rounding mode, so 2.5 is 2.
        const double d = std::nearbyint(static_cast<double>(v));
        if (!(d >= INT32_MIN && d <= INT32_MAX)) throw std::invalid_argument("The cell coordinate is out of range");
        return static_cast<int32_t>(d);
    };
    return GetSortingOrder(r(x), r(y));
}

// Layers and objects ------------------------------------------------------------------------

std::shared_ptr<TileLayer> Map::GetLayer(int32_t index) const {
    // The sign is tested before the cast, which would turn -1 into a huge index. A valid index to
    // another kind of layer returns null and does not throw.
    if (index < 0 || static_cast<std::size_t>(index) >= Layers.size())
        throw std::out_of_range("Index was out of range. Must be non-negative and less than the size of the collection.");
    return std::dynamic_pointer_cast<TileLayer>(Layers[static_cast<std::size_t>(index)]);
}

std::shared_ptr<Layer> Map::GetLayer(const std::string& name) const {
    for (const auto& l : Layers)
        if (l->Name == name) return l;
    return nullptr;
}

// The first layer of that name decides: if it is not a tile layer the result is null, even if a
// later tile layer shares the name.
std::shared_ptr<TileLayer> Map::GetTileLayer(const std::string& name) const {
    return std::dynamic_pointer_cast<TileLayer>(GetLayer(name));
}

std::shared_ptr<MapObjectLayer> Map::GetObjectLayer(const std::string& name) const {
    return std::dynamic_pointer_cast<MapObjectLayer>(GetLayer(name));
}

namespace {
template <class T>
int32_t CountOf(const std::vector<std::shared_ptr<Layer>>& layers) {
    return static_cast<int32_t>(std::count_if(layers.begin(), layers.end(),
                                              [](const auto& l) { return dynamic_cast<T*>(l.get()) != nullptr; }));
}
}  // namespace

int32_t Map::GetTileLayersCount() const { return CountOf<TileLayer>(Layers); }
int32_t Map::GetObjectLayersCount() const { return CountOf<MapObjectLayer>(Layers); }
int32_t Map::GetImageLayersCount() const { return CountOf<ImageLayer>(Layers); }

std::vector<std::shared_ptr<Tessmap::MapObject>> Map::GetAllObjects() const { return FindObjects(nullptr); }

// Returns the first match in layer order, then in object order within the layer; a null finder
// accepts the first object met.
std::shared_ptr<Tessmap::MapObject> Map::FindObject(const MapObjectFinder::Ptr& finder) const {
    for (const auto& l : Layers)
        if (auto ol = std::dynamic_pointer_cast<MapObjectLayer>(l))
            for (const auto& o : ol->Objects)
                if (!finder || finder->Invoke(ol, o)) return o;
    return nullptr;
}

std::vector<std::shared_ptr<Tessmap::MapObject>> Map::FindObjects(const MapObjectFinder::Ptr& finder) const {
    std::vector<std::shared_ptr<Tessmap::MapObject>> out;
    for (const auto& l : Layers)
        if (auto ol = std::dynamic_pointer_cast<MapObjectLayer>(l))
            for (const auto& o : ol->Objects)
                if (!finder || finder->Invoke(ol, o)) out.push_back(o);
    return out;
}

std::string Map::ToString() const {
    static const char* const kNames[] = {"Orthogonal", "Isometric", "Staggered"};
    // Made unsigned so that the one test o < 3 covers negative values too; other values print no
    // name. The enum's value is the index, so kNames must keep the enum's order.
    const auto o = static_cast<std::size_t>(Orientation_);
    std::ostringstream s;
    s << "Map Size (" << Width << ", " << Height << ")"
      << "\nTile Size (" << TileWidth << ", " << TileHeight << ")"
      << "\nOrientation: " << (o < 3 ? kNames[o] : "") << "\nTiled Version: " << Version;
    return s.str();
}

}  // namespace Tessmap
