// The tile map as scripts see it (module Tessmap).
#include "lua/Bind.h"
#include "lua/Opaque.h"
#include "presentation/MapWrapSupport.h"
#include "scripting/DelegateFactory.h"
#include "scripting/Wraps.h"

using Tessmap::Map;
using namespace Orv::MapWrap;

namespace {

// Orientation and render order leave as plain integers, so scripts compare them with numbers;
// reordering the enumerators would change what those scripts see.
int32_t Orientation(const Map& m) { return static_cast<int32_t>(m.Orientation_); }
int32_t RenderOrder(const Map& m) { return static_cast<int32_t>(m.RenderOrder); }
lua::Opaque<PropertyCollection> Properties(const Map& m) { return {m.Properties}; }
lua::Opaque<TileDictionary> Tiles(Map& m) { return {TileDictionaryOf(m)}; }
lua::Opaque<TileSetList> TileSets(Map& m) { return {TileSetListOf(m)}; }
std::shared_ptr<Tessmap::MapNode> GetMapNode(const Map& m) { return m.RootNode; }
// Swaps the pointer only. No loading method runs, so layers, sizes and tiles already in the map
// stay as they are.
void SetMapNode(Map& m, std::shared_ptr<Tessmap::MapNode> n) { m.RootNode = std::move(n); }
std::shared_ptr<engine::GameObject> MapObjectOf(const Map& m) { return m.MapObject; }

// Construction goes through the static Map::New and not through make_shared. Both loaders arrive
// as callback pointers, which a script can build with the TextureLoader and SpriteLoader functions
// registered at the end of the class.
std::shared_ptr<Map> New(const std::shared_ptr<engine::TextAsset>& text, const std::string& path,
                         const std::shared_ptr<engine::GameObject>& parent,
                         const std::shared_ptr<engine::Material>& material, int32_t sortingOrder,
                         Map::TextureLoader::Ptr textureLoader, Map::SpriteLoader::Ptr spriteLoader) {
    return Map::New(text, path, parent, material, sortingOrder, textureLoader, spriteLoader);
}

// Supplies the flag a script leaves out: SetupTile(3, 5) runs as SetupTile(3, 5, true).
void SetupTile2(Map& m, int32_t x, int32_t y) { m.SetupTile(x, y, true); }
void SetupTile3(Map& m, int32_t x, int32_t y, bool onlyActive) { m.SetupTile(x, y, onlyActive); }
// The two lookups differ in type as well as in key: by index the result is a TileLayer, by name it
// is the base Layer, so a caller that wants tile functions by name has to use what GetTileLayer
// offers or know the kind.
std::shared_ptr<Tessmap::TileLayer> GetLayerAt(Map& m, int32_t i) { return m.GetLayer(i); }
std::shared_ptr<Tessmap::Layer> GetLayerNamed(Map& m, const std::string& n) { return m.GetLayer(n); }

// The forms without a tile pass a null tile explicitly, so they end in the same conversion
// functions as the forms that take one.
engine::Vector2 ToWorld2(Map& m, float x, float y) { return m.TiledPositionToWorldPoint(x, y, nullptr); }
engine::Vector2 ToWorld2T(Map& m, float x, float y, const std::shared_ptr<Tessmap::Tile>& t) {
    return m.TiledPositionToWorldPoint(x, y, t);
}
// The only form with a z, and the only one that returns a Vector3. It has no variant without the
// tile argument, so a script has to give all four values.
engine::Vector3 ToWorld3T(Map& m, float x, float y, float z, const std::shared_ptr<Tessmap::Tile>& t) {
    return m.TiledPositionToWorldPoint(x, y, z, t);
}
engine::Vector2 ToWorldV(Map& m, const engine::Vector2& p) { return m.TiledPositionToWorldPoint(p, nullptr); }
engine::Vector2 ToWorldVT(Map& m, const engine::Vector2& p, const std::shared_ptr<Tessmap::Tile>& t) {
    return m.TiledPositionToWorldPoint(p, t);
}

int32_t SortingOrder(Map& m, float x, float y) { return m.GetSortingOrderF(x, y); }

// The collider services' script forms: defaults, (isTrigger, used2D), or every option.
using GameObjectPtr = Map::GameObjectPtr;
using MapObjectPtr = Map::MapObjectPtr;
using Options = Tessmap::ColliderOptions;
// Fills the first two options by position and leaves the others at the defaults of
// ColliderOptions. Two neighbouring booleans are passed, so swapping them would still compile.
Options Short(bool isTrigger, bool used2D) { return {isTrigger, used2D}; }
// The order here must follow the field order of ColliderOptions, because the braces match by
// position. The script forms below pass their arguments in this same order.
Options Full(bool isTrigger, bool used2D, float zDepth, float width, bool rigidbody, bool kinematic) {
    return {isTrigger, used2D, zDepth, width, rigidbody, kinematic};
}

// F is a pointer to one of the map's Generate methods, so one body serves the box, ellipse,
// polyline, polygon and general versions. The digit in each name counts the script arguments after
// the map. A method used as F must not be overloaded, or its address could not be deduced; here
// the empty braces mean default options.
template <auto F>
GameObjectPtr Gen1(Map& m, const MapObjectPtr& o) { return (m.*F)(o, {}); }
template <auto F>
GameObjectPtr Gen3(Map& m, const MapObjectPtr& o, bool trigger, bool used2D) { return (m.*F)(o, Short(trigger, used2D)); }
// Past the two flags it is all or nothing: a script that wants to set the depth must also give
// width, rigidbody and kinematic, since no form lies between three and seven arguments.
template <auto F>
GameObjectPtr Gen7(Map& m, const MapObjectPtr& o, bool trigger, bool used2D, float z, float w, bool rb, bool kin) {
    return (m.*F)(o, Full(trigger, used2D, z, w, rb, kin));
}
// One overload set for each method given as F. A further collider method with the same signature
// needs only another registration line, with no new wrapper.
template <auto F>
inline constexpr lua::BoundFunction Generate = lua::ExtensionOverloads<&Gen1<F>, &Gen3<F>, &Gen7<F>>;

// The Add family puts a collider on an object the caller already has, so that object comes first
// and nothing is returned. This shifts the counts by one against the Gen family: 2, 4 and 8 in
// place of 1, 3 and 7.
template <auto F>
void Add2(Map& m, const GameObjectPtr& g, const MapObjectPtr& o) { (m.*F)(g, o, {}); }
template <auto F>
void Add4(Map& m, const GameObjectPtr& g, const MapObjectPtr& o, bool trigger, bool used2D) {
    (m.*F)(g, o, Short(trigger, used2D));
}
template <auto F>
void Add8(Map& m, const GameObjectPtr& g, const MapObjectPtr& o, bool trigger, bool used2D, float z, float w, bool rb,
          bool kin) {
    (m.*F)(g, o, Full(trigger, used2D, z, w, rb, kin));
}
template <auto F>
inline constexpr lua::BoundFunction Add = lua::ExtensionOverloads<&Add2<F>, &Add4<F>, &Add8<F>>;

// The layer forms are written out and not made from the templates above, because they take a layer
// name in place of a map object and return a list of objects. Omitted options fall back to the
// method's own default.
std::vector<GameObjectPtr> FromLayer1(Map& m, const std::string& n) { return m.GenerateCollidersFromLayer(n); }
std::vector<GameObjectPtr> FromLayer3(Map& m, const std::string& n, bool trigger, bool used2D) {
    return m.GenerateCollidersFromLayer(n, Short(trigger, used2D));
}
std::vector<GameObjectPtr> FromLayer7(Map& m, const std::string& n, bool trigger, bool used2D, float z, float w, bool rb,
                                      bool kin) {
    return m.GenerateCollidersFromLayer(n, Full(trigger, used2D, z, w, rb, kin));
}
std::vector<GameObjectPtr> TileCollisions0(Map& m) { return m.GenerateTileCollisions(); }
// Tile collisions offer scripts no 2D flag: it is fixed to true here and in the longer form. A
// call with true therefore builds the options {true, true}.
std::vector<GameObjectPtr> TileCollisions1(Map& m, bool trigger) { return m.GenerateTileCollisions(Short(trigger, true)); }
// Width is fixed at 1 as well, which leaves four arguments. For example (false, 2, true, false)
// becomes Full(false, true, 2, 1, true, false): no trigger, 2D, depth 2, width 1, with rigidbody,
// not kinematic.
std::vector<GameObjectPtr> TileCollisions4(Map& m, bool trigger, float z, bool rb, bool kin) {
    return m.GenerateTileCollisions(Full(trigger, true, z, 1, rb, kin));
}
// Default arguments are lost when a function is used through a pointer, so each argument count
// needs its own function. The defaults themselves stay in AddPrefabs and are not repeated here.
std::vector<GameObjectPtr> Prefabs1(Map& m, const std::string& n) { return m.AddPrefabs(n); }
std::vector<GameObjectPtr> Prefabs2(Map& m, const std::string& n, int32_t depth) { return m.AddPrefabs(n, depth); }
std::vector<GameObjectPtr> Prefabs3(Map& m, const std::string& n, int32_t depth, bool addName) {
    return m.AddPrefabs(n, depth, addName);
}

}  // namespace

namespace {
// The map holds its parent weakly and does not keep it alive. Once the parent has been released,
// lock gives null, and that is what the getter returns.
std::shared_ptr<engine::GameObject> MapParent(const Map& m) { return m.Parent.lock(); }
}  // namespace

void Tessmap_MapWrap::Register(lua::Registrar& r) {
    r.BeginClass<Map>("Map");
    r.RegFunction("New", lua::New<lua::Factory<&New>>);
    r.RegFunction("SetupTile", lua::ExtensionOverloads<&SetupTile2, &SetupTile3>);
    r.RegFunction("DestroyTile", lua::Method<&Map::DestroyTile>);
    r.RegFunction("DestroyAllTile", lua::Method<&Map::DestroyAllTile>);
    // Each form takes one argument, so the choice rests on its type: a number selects by index, a
    // string by name.
    r.RegFunction("GetLayer", lua::ExtensionOverloads<&GetLayerAt, &GetLayerNamed>);
    r.RegFunction("GetTileLayer", lua::Method<&Map::GetTileLayer>);
    r.RegFunction("GetObjectLayer", lua::Method<&Map::GetObjectLayer>);
    r.RegFunction("GetTileLayersCount", lua::Method<&Map::GetTileLayersCount>);
    r.RegFunction("GetObjectLayersCount", lua::Method<&Map::GetObjectLayersCount>);
    r.RegFunction("GetImageLayersCount", lua::Method<&Map::GetImageLayersCount>);
    r.RegFunction("GetPropertyAsString", lua::Method<&Map::GetPropertyAsString>);
    r.RegFunction("GetPropertyAsBoolean", lua::Method<&Map::GetPropertyAsBoolean>);
    r.RegFunction("GetPropertyAsInt", lua::Method<&Map::GetPropertyAsInt>);
    r.RegFunction("GetPropertyAsFloat", lua::Method<&Map::GetPropertyAsFloat>);
    r.RegFunction("HasProperty", lua::Method<&Map::HasProperty>);
    r.RegFunction("WorldPointToTiledPosition", lua::Method<&Map::WorldPointToTiledPosition>);
    r.RegFunction("WorldPointToTileIndex", lua::Method<&Map::WorldPointToTileIndex>);
    // The argument counts are 1, 2, 2, 3 and 4. The two forms with two arguments are told apart by
    // type: a vector and a tile for one, two numbers for the other.
    r.RegFunction("TiledPositionToWorldPoint",
                  lua::ExtensionOverloads<&ToWorldV, &ToWorld2, &ToWorldVT, &ToWorld2T, &ToWorld3T>);
    r.RegFunction("GetSortingOrder", lua::Method<&SortingOrder>);
    r.RegFunction("GetAllObjects", lua::Method<&Map::GetAllObjects>);
    r.RegFunction("FindObject", lua::Method<&Map::FindObject>);
    r.RegFunction("FindObjects", lua::Method<&Map::FindObjects>);
    r.RegFunction("ToString", lua::Method<&Map::ToString>);
    r.RegFunction("GenerateTileCollisions", lua::ExtensionOverloads<&TileCollisions0, &TileCollisions1, &TileCollisions4>);
    // Each Generate and Add line below picks its method at compile time, so the script name and
    // the method pointer must be kept in step by hand.
    r.RegFunction("GenerateBoxCollider", Generate<&Map::GenerateBoxCollider>);
    r.RegFunction("AddBoxCollider", Add<&Map::AddBoxCollider>);
    r.RegFunction("GenerateEllipseCollider", Generate<&Map::GenerateEllipseCollider>);
    r.RegFunction("AddEllipseCollider", Add<&Map::AddEllipseCollider>);
    r.RegFunction("GeneratePolylineCollider", Generate<&Map::GeneratePolylineCollider>);
    r.RegFunction("AddPolylineCollider", Add<&Map::AddPolylineCollider>);
    r.RegFunction("GeneratePolygonCollider", Generate<&Map::GeneratePolygonCollider>);
    r.RegFunction("AddPolygonCollider", Add<&Map::AddPolygonCollider>);
    r.RegFunction("GenerateCollider", Generate<&Map::GenerateCollider>);
    r.RegFunction("AddCollider", Add<&Map::AddCollider>);
    r.RegFunction("GenerateCollidersFromLayer", lua::ExtensionOverloads<&FromLayer1, &FromLayer3, &FromLayer7>);
    r.RegFunction("AddPrefabs", lua::ExtensionOverloads<&Prefabs1, &Prefabs2, &Prefabs3>);
    r.RegFunction("ApplyCustomProperties", lua::Method<&Map::ApplyCustomProperties>);
    r.RegConstant("LayerDepthSpacing", Map::LayerDepthSpacing);
    r.RegConstant("EllipsoideColliderApproximationFactor", Map::EllipsoideColliderApproximationFactor);
    r.RegVar("Version", lua::Getter<&Map::Version>, nullptr);
    r.RegVar("Orientation", lua::Getter<&Orientation>, nullptr);
    r.RegVar("BackgroundColor", lua::Getter<&Map::BackgroundColor>, nullptr);
    r.RegVar("Width", lua::Getter<&Map::Width>, nullptr);
    r.RegVar("Height", lua::Getter<&Map::Height>, nullptr);
    r.RegVar("TileWidth", lua::Getter<&Map::TileWidth>, nullptr);
    r.RegVar("TileHeight", lua::Getter<&Map::TileHeight>, nullptr);
    r.RegVar("Properties", lua::Getter<&Properties>, nullptr);
    r.RegVar("MapRenderOrder", lua::Getter<&RenderOrder>, nullptr);
    r.RegVar("Tiles", lua::Getter<&Tiles>, nullptr);
    r.RegVar("Layers", lua::Getter<&Map::Layers>, nullptr);
    r.RegVar("TileSets", lua::Getter<&TileSets>, nullptr);
    r.RegVar("Parent", lua::Getter<&MapParent>, nullptr);
    r.RegVar("MapObject", lua::Getter<&MapObjectOf>, nullptr);
    r.RegVar("DefaultSortingOrder", lua::Getter<&Map::DefaultSortingOrder>, lua::Setter<&Map::DefaultSortingOrder>);
    r.RegVar("UsingStreamingAssetsPath", lua::Getter<&Map::UsingStreamingAssetsPath>,
             lua::Setter<&Map::UsingStreamingAssetsPath>);
    // Scripts know this as MapNode, while the value behind it is the map's RootNode.
    r.RegVar("MapNode", lua::Getter<&GetMapNode>, lua::Setter<&SetMapNode>);
    r.RegVar("BaseTileMaterial", lua::Getter<&Map::BaseTileMaterial>, lua::Setter<&Map::BaseTileMaterial>);
    r.RegVar("PerLayerMakeUniqueTiles", lua::Getter<&GetPerLayer>, lua::Setter<&SetPerLayer>);
    r.RegVar("GlobalMakeUniqueTiles", lua::Getter<&Map::GlobalMakeUniqueTiles>, lua::Setter<&Map::GlobalMakeUniqueTiles>);
    r.RegVar("ViewprotSize", lua::Getter<&Map::ViewprotSize>, lua::Setter<&Map::ViewprotSize>);
    r.RegVar("OnMapFinishedLoading", lua::Getter<&Map::OnMapFinishedLoading>, lua::Setter<&Map::OnMapFinishedLoading>);
    r.RegVar("PixelWidth", lua::Getter<&Map::PixelWidth>, nullptr);
    r.RegVar("PixelHeight", lua::Getter<&Map::PixelHeight>, nullptr);
    // These two are functions on the class and not properties: they construct the callback objects
    // that New takes as its last two arguments.
    r.RegFunction("TextureLoader", Orv::ConstructCallback<Map::TextureLoader>);
    r.RegFunction("SpriteLoader", Orv::ConstructCallback<Map::SpriteLoader>);
    r.EndClass();
}
