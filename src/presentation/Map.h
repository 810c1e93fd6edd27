#pragma once
// The tile map: a TMX document read into tile sets, tile layers, object layers and image
// layers, with the scene objects of the map and its layers. No tile object is made while
// loading; the cells that scripts ask for get theirs from a process-wide pool of tiles
// (SetupTile / DestroyTile), so memory follows the visible cells, not the map.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Renderer.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/Sprite.h"
#include "presentation/MapLayer.h"
#include "presentation/MapObject.h"
#include "presentation/MapObjectLayer.h"
#include "widgets/UiEffects.h"

namespace pugi {
class xml_document;
}

namespace Tessmap {

// Picks map objects: true for an object of a layer that matches.
ORV_CALLBACK_TYPE(MapObjectFinder, "Tessmap.MapObjectFinder",
                  bool(std::shared_ptr<MapObjectLayer> layer, std::shared_ptr<MapObject> mapObj));

class Map;
class Tile;
class TileSet;
class TileLayer;

}  // namespace Tessmap

ORV_SCRIPT_NAME(Tessmap::Map, "Tessmap.Map");

namespace Tessmap {

enum class Orientation : uint8_t { Orthogonal = 0, Isometric = 1, Staggered = 2 };
enum class MapRenderOrder : uint8_t { Right_Down = 0, Right_Up = 1, Left_Down = 2, Left_Up = 3 };

// The most cells one layer may hold: a bound on the memory a document can ask for.
inline constexpr int64_t kMaxLayerCells = int64_t{1} << 24;

// A document node shared with the map that owns its document: the node stays valid while any
// holder of it lives.
struct MapNode {
    std::shared_ptr<pugi::xml_document> document;
    const void* node = nullptr;  // pugi::xml_node_struct*; null for the empty node

    std::string Name() const;
    std::optional<std::string> Attribute(const std::string& name) const;
    void SetAttribute(const std::string& name, const std::string& value) const;
    std::string Text() const;
    std::vector<MapNode> Children() const;
    MapNode Child(const std::string& name) const;
    bool Empty() const { return node == nullptr; }
};

struct SpriteEffects {
    bool FlipHorizontally = false;
    bool FlipVertically = false;
    bool FlipDiagonally = false;
};

struct AnimationFrame {
    uint32_t TileId = 0;
    int32_t Duration = 0;
};

// Everything a document says about one tile of a tile set beyond its image.
struct TileObjects {
    std::shared_ptr<PropertyCollection> Properties;
    std::vector<AnimationFrame> Frames;
    std::vector<std::shared_ptr<MapObject>> Collisions;
};

class TileSet : public std::enable_shared_from_this<TileSet> {
public:
    int32_t FirstId = 1;
    std::string Name;
    int32_t TileWidth = 0, TileHeight = 0, Spacing = 0, Margin = 0;
    int32_t TileOffsetX = 0, TileOffsetY = 0;
    std::optional<std::string> Image;
    std::optional<engine::Color> ColorKey;  // components 0 to 255
    std::shared_ptr<engine::Texture2D> Texture;
    std::map<uint32_t, std::shared_ptr<Tile>> Tiles;
    std::map<uint32_t, std::shared_ptr<PropertyCollection>> TileProperties;
    std::map<uint32_t, std::vector<AnimationFrame>> AnimatedTiles;
    std::map<uint32_t, TileObjects> TilesObjects;
    // Global id -> per-tile image; absent when the set has no tile entries. Ordered by global id.
    std::optional<std::map<uint32_t, TileImage>> m_tileImage;
};

class Tile : public std::enable_shared_from_this<Tile> {
public:
    using Queue = std::deque<std::shared_ptr<Tile>>;

    // Throws std::invalid_argument naming "tileSet" for a null tile set.
    Tile(std::shared_ptr<TileSet> tileSet, std::shared_ptr<engine::Sprite> sprite, int32_t id, int32_t tileWidth);
    Tile(std::shared_ptr<TileSet> tileSet, engine::Rect source, int32_t id,
         std::shared_ptr<PropertyCollection> properties);

    int32_t OriginalID = 0;
    int32_t CurrentID = 0;
    std::shared_ptr<TileSet> TileSet_;
    engine::Rect Source;
    std::shared_ptr<PropertyCollection> Properties;
    engine::Color Color = engine::Color::white();
    std::shared_ptr<SpriteEffects> SpriteEffects_ = std::make_shared<SpriteEffects>();
    std::shared_ptr<engine::Sprite> TileSprite;
    int32_t MapTileWidth = 0;
    std::shared_ptr<engine::GameObject> TileGameObject;
    std::shared_ptr<engine::SpriteRenderer> TileRenderer;

    // The pool of recycled tiles, shared by every map and layer of the process.
    static std::shared_ptr<Queue>& Cache();
    static void SetCache(std::shared_ptr<Queue> queue) { Cache() = queue ? std::move(queue) : std::make_shared<Queue>(); }

    std::shared_ptr<Tile> Clone() const;
    void CreateTileObject(const std::string& name, const std::shared_ptr<engine::GameObject>& parent,
                          const std::string& sortingLayerName, int32_t sortingOrder, const engine::Vector3& position,
                          const std::vector<std::shared_ptr<engine::Material>>& materials, float opacity);
    void recycle();

    std::string GetPropertyAsString(const std::string& name) const { return PropertyReader::AsString(Properties, name); }
    bool GetPropertyAsBoolean(const std::string& name) const { return PropertyReader::AsBoolean(Properties, name); }
    int GetPropertyAsInt(const std::string& name) const { return PropertyReader::AsInt(Properties, name); }
    float GetPropertyAsFloat(const std::string& name) const { return PropertyReader::AsFloat(Properties, name); }
    bool HasProperty(const std::string& name) const { return PropertyReader::Has(Properties, name); }
};

// The set-up cells of one layer, keyed by x + y x Width.
class TileGrid {
public:
    TileGrid(int32_t width, int32_t height) : Width(width), Height(height) {}
    int32_t Width, Height;

    static int64_t Key(int32_t x, int32_t y, int32_t width) { return int64_t{x} + int64_t{y} * width; }
    bool Has(int64_t key) const { return m_cells.count(key) != 0; }
    // Throws std::logic_error for a key that already holds a tile.
    void Add(int64_t key, std::shared_ptr<Tile> tile);
    std::shared_ptr<Tile> Get(int64_t key) const;
    std::shared_ptr<Tile> Erase(int64_t key);
    std::size_t Count() const { return m_cells.size(); }
    const std::unordered_map<int64_t, std::shared_ptr<Tile>>& Cells() const { return m_cells; }

private:
    std::unordered_map<int64_t, std::shared_ptr<Tile>> m_cells;
};

class TileLayer : public Layer {
public:
    using Materials = std::vector<std::shared_ptr<engine::Material>>;

    // Reads a "layer" element; throws std::runtime_error with the document error's text.
    TileLayer(const std::shared_ptr<MapNode>& node, const std::shared_ptr<Map>& map, int32_t layerDepth, bool makeUniqueTiles,
              Materials materials);

    std::vector<uint32_t> Data;
    std::shared_ptr<TileGrid> Tiles;
    int32_t SortingOrderStart = 0;
    bool MakeUniqueTiles = true;
    std::weak_ptr<Map> BaseMap;
    Materials BaseMaterials;

    // The cell value, 0 for a cell outside the layer or beyond Data.
    uint32_t CellValue(int32_t x, int32_t y) const;
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < Width && y < Height; }

    void SetupTile(int32_t x, int32_t y);
    void DestroyTile(int32_t x, int32_t y);
    std::shared_ptr<Tile> GetTile(int32_t x, int32_t y) const;
    std::string GetProperty(int32_t x, int32_t y, const std::string& name) const;
    bool HasPropertyValue(int32_t x, int32_t y, const std::string& name, const std::string& value) const;
    bool SetTile(int32_t x, int32_t y, int32_t id);
    bool SetTile(int32_t x, int32_t y, int32_t id, const std::shared_ptr<TileSet>& tileSet);
    bool SetTileF(float x, float y, int32_t id);
    bool SetTileF(float x, float y, int32_t id, const std::shared_ptr<TileSet>& tileSet);

    // Recycles every set-up cell inside (width x height), x outer and y inner.
    void RecycleWithin(int32_t width, int32_t height);

private:
    bool SetTileFrom(int32_t x, int32_t y, int32_t id, const std::map<uint32_t, std::shared_ptr<Tile>>& tiles);
    void PlaceTile(int32_t x, int32_t y, const std::shared_ptr<Tile>& tile);
    void ReadData(const pugi::xml_node& data);
};

// How the collider services build: 2D or 3D shapes, trigger or solid, the depth (z) of the made
// objects, the thickness of 3D shapes, and an optional rigid body (kinematic by default).
struct ColliderOptions {
    bool isTrigger = false;
    bool used2D = true;
    float zDepth = 0;
    float colliderWidth = 1;
    bool createRigidbody = false;
    bool rigidbodyIsKinematic = true;
};

class Map : public std::enable_shared_from_this<Map> {
public:
    Map() = default;
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;
    // Tiles and their tile sets hold each other; the map ends that when it goes.
    ~Map();
    ORV_CALLBACK_TYPE(TextureLoader, "Tessmap.Map.TextureLoader", std::shared_ptr<engine::Texture2D>(std::string path));
    ORV_CALLBACK_TYPE(SpriteLoader, "Tessmap.Map.SpriteLoader", std::shared_ptr<engine::Sprite>(std::string path));

    static constexpr int32_t LayerDepthSpacing = 1;
    static constexpr int32_t EllipsoideColliderApproximationFactor = 16;

    // Reads the document and builds the map under `parent`. Throws std::runtime_error with the
    // document error's text; the caller destroys MapObject of a map that failed half way.
    static std::shared_ptr<Map> New(const std::shared_ptr<engine::TextAsset>& text, const std::string& path,
                                    const std::shared_ptr<engine::GameObject>& parent,
                                    const std::shared_ptr<engine::Material>& baseMaterial, int32_t sortingOrder,
                                    const TextureLoader::Ptr& textureLoader, const SpriteLoader::Ptr& spriteLoader);
    // Builds into an existing (empty) map; on a throw, `MapObject` holds what was made so far.
    void Build(const std::shared_ptr<engine::TextAsset>& text, const std::string& path,
               const std::shared_ptr<engine::GameObject>& parent, const std::shared_ptr<engine::Material>& baseMaterial,
               int32_t sortingOrder, const TextureLoader::Ptr& textureLoader, const SpriteLoader::Ptr& spriteLoader);

    std::string Version;
    Orientation Orientation_ = Orientation::Orthogonal;
    engine::Color BackgroundColor{0, 0, 0, 0};
    int32_t Width = 0, Height = 0, TileWidth = 0, TileHeight = 0;
    std::shared_ptr<PropertyCollection> Properties;
    MapRenderOrder RenderOrder = MapRenderOrder::Right_Down;
    std::map<uint32_t, std::shared_ptr<Tile>> Tiles;
    std::vector<std::shared_ptr<Layer>> Layers;
    std::vector<std::shared_ptr<TileSet>> TileSets;
    // Weakly: the parent's own component usually holds this map.
    std::weak_ptr<engine::GameObject> Parent;
    std::shared_ptr<engine::GameObject> MapObject;
    int32_t DefaultSortingOrder = 0;
    bool UsingStreamingAssetsPath = false;
    std::shared_ptr<MapNode> RootNode;
    std::shared_ptr<engine::Material> BaseTileMaterial;
    std::vector<bool> PerLayerMakeUniqueTiles;
    bool GlobalMakeUniqueTiles = true;
    engine::Vector2 ViewprotSize;
    int32_t PixelWidth = 0, PixelHeight = 0;
    std::shared_ptr<engine::Action<Map>> OnMapFinishedLoading;
    std::string MapName;
    std::string MapDirectory;
    int32_t TileSetsToLoad = 0, TileSetsLoaded = 0;
    std::vector<std::shared_ptr<engine::Material>> Materials;

    // Collider defaults (the collider services read them).
    int32_t EllipsoideColliderApproximation = EllipsoideColliderApproximationFactor;
    bool SimpleTileObjectCalculation = true;
    double ClipperArcTolerance = 0.25, ClipperMiterLimit = 2.0, ClipperDeltaOffset = 0;

    // Streaming.
    void SetupTile(int32_t x, int32_t y, bool onlyActive = true);
    void DestroyTile(int32_t x, int32_t y);
    void DestroyAllTile();

    // Layers. GetLayer(index) throws std::out_of_range outside the list.
    std::shared_ptr<TileLayer> GetLayer(int32_t index) const;
    std::shared_ptr<Layer> GetLayer(const std::string& name) const;
    std::shared_ptr<TileLayer> GetTileLayer(const std::string& name) const;
    std::shared_ptr<MapObjectLayer> GetObjectLayer(const std::string& name) const;
    int32_t GetTileLayersCount() const;
    int32_t GetObjectLayersCount() const;
    int32_t GetImageLayersCount() const;

    std::string GetPropertyAsString(const std::string& name) const { return PropertyReader::AsString(Properties, name); }
    bool GetPropertyAsBoolean(const std::string& name) const { return PropertyReader::AsBoolean(Properties, name); }
    int GetPropertyAsInt(const std::string& name) const { return PropertyReader::AsInt(Properties, name); }
    float GetPropertyAsFloat(const std::string& name) const { return PropertyReader::AsFloat(Properties, name); }
    bool HasProperty(const std::string& name) const { return PropertyReader::Has(Properties, name); }

    // Placement of cell (x, y) with a tile set's size, in map units (one unit = TileWidth).
    engine::Vector3 GetTileWorldPosition(float x, float y, const TileSet& tileSet) const;
    engine::Vector2 WorldPointToTiledPosition(const engine::Vector2& point) const;
    engine::Vector2 WorldPointToTileIndex(const engine::Vector2& point) const;
    engine::Vector2 TiledPositionToWorldPoint(float x, float y, const std::shared_ptr<Tile>& tile) const;
    engine::Vector3 TiledPositionToWorldPoint(float x, float y, float z, const std::shared_ptr<Tile>& tile) const;
    engine::Vector2 TiledPositionToWorldPoint(const engine::Vector2& p, const std::shared_ptr<Tile>& tile) const;
    int32_t GetSortingOrder(int32_t x, int32_t y) const;
    int32_t GetSortingOrderF(float x, float y) const;

    std::vector<std::shared_ptr<Tessmap::MapObject>> GetAllObjects() const;
    std::shared_ptr<Tessmap::MapObject> FindObject(const MapObjectFinder::Ptr& finder) const;
    std::vector<std::shared_ptr<Tessmap::MapObject>> FindObjects(const MapObjectFinder::Ptr& finder) const;

    std::string ToString() const;

    // Colliders for the TMX objects, in map units under the object's layer object. A TMX
    // object point (pixels, y down) lands where the map places a cell whose centre it is
    // (ObjectPointToMap). Generate* makes an object named after the TMX object (its kind when it
    // has no name) at the object's point and zDepth and adds the collider; Add* adds it to the
    // given object, the shape relative to that object's local position. Throws
    // std::invalid_argument for a shape the options cannot build (a 3D polygon or polyline, too
    // few points, coordinates beyond the clipping range).
    engine::Vector2 ObjectPointToMap(float px, float py) const;
    using GameObjectPtr = std::shared_ptr<engine::GameObject>;
    using MapObjectPtr = std::shared_ptr<Tessmap::MapObject>;
    GameObjectPtr GenerateBoxCollider(const MapObjectPtr& obj, const ColliderOptions& options = {});
    void AddBoxCollider(const GameObjectPtr& go, const MapObjectPtr& obj, const ColliderOptions& options = {});
    GameObjectPtr GenerateEllipseCollider(const MapObjectPtr& obj, const ColliderOptions& options = {});
    void AddEllipseCollider(const GameObjectPtr& go, const MapObjectPtr& obj, const ColliderOptions& options = {});
    GameObjectPtr GeneratePolylineCollider(const MapObjectPtr& obj, const ColliderOptions& options = {});
    void AddPolylineCollider(const GameObjectPtr& go, const MapObjectPtr& obj, const ColliderOptions& options = {});
    GameObjectPtr GeneratePolygonCollider(const MapObjectPtr& obj, const ColliderOptions& options = {});
    void AddPolygonCollider(const GameObjectPtr& go, const MapObjectPtr& obj, const ColliderOptions& options = {});
    // By the object's kind; a tile object is a box of its size.
    GameObjectPtr GenerateCollider(const MapObjectPtr& obj, const ColliderOptions& options = {});
    void AddCollider(const GameObjectPtr& go, const MapObjectPtr& obj, const ColliderOptions& options = {});
    // One collider object per object of the named object layer (std::invalid_argument when there
    // is no such layer).
    std::vector<GameObjectPtr> GenerateCollidersFromLayer(const std::string& layerName, const ColliderOptions& options = {});
    // The collision shapes of the tiles of every tile layer's cells, merged per layer (touching
    // and overlapping shapes become one outline, holes kept) and offset by ClipperDeltaOffset:
    // one object "<layer> Collisions" under each layer object that has any, with a polygon
    // collider of the merged paths and an edge collider per polyline. 2D only.
    std::vector<GameObjectPtr> GenerateTileCollisions(const ColliderOptions& options = {});
    // For each object of the named object layer with a "-prefab" property: an instance of that
    // object template (loaded by the template loader) under the layer object, at the object's
    // point and layerDepth, named after the object when addObjectName, with the object's custom
    // properties applied. An object whose template cannot be loaded is logged and skipped.
    std::vector<GameObjectPtr> AddPrefabs(const std::string& layerName, int32_t layerDepth = 0, bool addObjectName = true);
    // Applies the object's custom engine settings: "-tag", "-layer" (a layer name or number),
    // "-sortingLayerName" and "-sortingOrder" (on every renderer of the object), "-static",
    // "-active". A value that does not fit its setting is logged and left out.
    void ApplyCustomProperties(const GameObjectPtr& go, const MapObjectPtr& obj) const;
    // Loads object templates for AddPrefabs; unset, AddPrefabs loads from the content.
    std::function<GameObjectPtr(const std::string&)> PrefabLoader;

private:
    // The layer object an object's collider object goes under (the map object when the object
    // is in no layer of this map).
    GameObjectPtr ObjectParent(const Tessmap::MapObject& obj) const;
    void AddShape(const GameObjectPtr& go, const Tessmap::MapObject& obj, const ColliderOptions& options,
                  MapObjectType kind);
    GameObjectPtr GenerateShape(const MapObjectPtr& obj, const ColliderOptions& options, MapObjectType kind);
    void LoadImageLayer(ImageLayer& layer, const pugi::xml_node& node, int32_t index);
    TextureLoader::Ptr m_buildTextureLoader;  // set while building

private:
    void ReadTileSet(const pugi::xml_node& node, const TextureLoader::Ptr& textureLoader,
                     const SpriteLoader::Ptr& spriteLoader);
    void BuildTilesUseAtlas(TileSet& set, const TextureLoader::Ptr& textureLoader, const SpriteLoader::Ptr& spriteLoader);
    void OnTileSetFinished(const std::shared_ptr<TileSet>& set);
    void ContinueLoadingTiledMapAfterTileSetsLoaded();
    const TileSet* FirstTileSet() const;
};

}  // namespace Tessmap

namespace Orv {

// Sits on the object a map is built under; LoadMap replaces its map.
class TiledMapComponent : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "TiledMapComponent"; }

    std::shared_ptr<engine::Material> materialDefaultFile;
    std::shared_ptr<Tessmap::Map> tiledMap;

    // Builds the new map first; only a whole map replaces the current one. Throws
    // std::runtime_error (the current map stays whole and current).
    void LoadMap(const std::string& path);
    // LoadMap's work on a text already loaded, with the given asset loaders.
    void LoadMapFrom(const std::shared_ptr<engine::TextAsset>& text, const std::string& path,
                     const Tessmap::Map::TextureLoader::Ptr& textureLoader,
                     const Tessmap::Map::SpriteLoader::Ptr& spriteLoader);

private:
    std::optional<engine::Vector3> m_firstScale;
};

// Registers the tile-map component types (once).
void RegisterTileMapTypes();

}  // namespace Orv
