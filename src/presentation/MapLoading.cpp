// Reading a TMX document into a map: attributes, tile sets built from sprite atlases, layers.
#include <pugixml.hpp>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "engine/Debug.h"
#include "engine/Transform.h"
#include "files/Base64.h"
#include "presentation/Map.h"

namespace Tessmap {

namespace {

using pugi::xml_node;

[[noreturn]] void Fail(const std::string& text) { throw std::runtime_error(text); }

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Blanks go first and then one leading plus, because std::from_chars does not accept a plus sign:
// " +5 " becomes "5".
std::string_view Trim(std::string_view t) {
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    return t;
}

// An invariant-format number filling the whole text (blanks around it allowed); nullopt else.
template <class N>
std::optional<N> ParseNumber(std::string_view t) {
    t = Trim(t);
    N v{};
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The end pointer must reach the end of the text, so "12px", where parsing stops at 'p', gives
    // nullopt instead of 12. A value too large for N comes back as an error code and gives nullopt
    // too.
    if (t.empty() || ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
    return v;
}

std::optional<int64_t> ParseInt(std::string_view t) { return ParseNumber<int64_t>(t); }
std::optional<double> ParseFloat(std::string_view t) { return ParseNumber<double>(t); }

// Tests presence alone: an attribute that is there but empty passes. The returned pointer refers
// to text held by the XML document, so it must not outlive that document.
const char* Required(const xml_node& node, const char* name) {
    auto a = node.attribute(name);
    if (!a) Fail("Required attribute '" + std::string(name) + "' missing on element '" + node.name() + "'");
    return a.value();
}

int32_t IntAttribute(const xml_node& node, const char* name, int32_t fallback, bool required = false) {
    auto a = node.attribute(name);
    if (!a) {
        // The attribute is already known to be missing here, so this call is made for its
        // exception and the fallback below is reached just for optional attributes.
        if (required) Required(node, name);
        return fallback;
    }
    // Parsing in 64 bits lets the range test see a value such as 3000000000 and report it rather
    // than wrap it. An attribute that is present but blank fails here; the fallback stands in for
    // absence, not for bad text.
    auto v = ParseInt(a.value());
    if (!v || *v < INT32_MIN || *v > INT32_MAX)
        Fail("Attribute '" + std::string(name) + "' of element '" + node.name() + "' is not a number: " + a.value());
    return static_cast<int32_t>(*v);
}

float FloatAttribute(const xml_node& node, const char* name, float fallback) {
    auto a = node.attribute(name);
    if (!a) return fallback;
    auto v = ParseFloat(a.value());
    if (!v) Fail("Attribute '" + std::string(name) + "' of element '" + node.name() + "' is not a number: " + a.value());
    return static_cast<float>(*v);
}

// "#rrggbb" or "rrggbb" as components 0 to 255, alpha 1.
std::optional<engine::Color> HexColor(std::string t) {
    // Traced for "#ff336699": dropping the '#' leaves eight digits, dropping the alpha pair leaves
    // "336699", and the loop reads 51, 102 and 153.
    if (!t.empty() && t[0] == '#') t.erase(0, 1);
    if (t.size() == 8) t.erase(0, 2);  // "#aarrggbb": the colour is the last three pairs
    if (t.size() != 6) return std::nullopt;
    int c[3];
    for (int i = 0; i < 3; ++i) {
        auto [p, ec] = std::from_chars(t.data() + 2 * i, t.data() + 2 * i + 2, c[i], 16);
        // The pointer test catches a pair like "3g", where from_chars succeeds on the first digit
        // and stops before the second.
        if (ec != std::errc() || p != t.data() + 2 * i + 2) return std::nullopt;
    }
    return engine::Color(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), 1);
}

// Inflates gzip or zlib data to at most `limit` bytes; more output than that, or data that
// ends early, is an error.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& in, bool gzip, std::size_t limit) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer; the plain value
    // makes it expect a zlib header.
    if (inflateInit2(&z, gzip ? 16 + MAX_WBITS : MAX_WBITS) != Z_OK) Fail("Could not start inflating layer data");
    // The one spare byte is how excess output is noticed. A layer of 10 by 10 cells has a limit of
    // 400 and a buffer of 401, so a stream that fills byte 401 is known to be too long without
    // being inflated any further.
    std::vector<uint8_t> out(limit + 1);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&z, Z_FINISH);
    const std::size_t produced = out.size() - z.avail_out;
    // The zlib state is released before either check below, since both leave by exception.
    inflateEnd(&z);
    // This test comes before the return code is looked at: when the buffer fills up, inflate does
    // not report Z_STREAM_END either, and the message would wrongly call the data invalid.
    if (produced > limit) Fail("Layer data holds more values than the layer has cells");
    if (rc != Z_STREAM_END) Fail(std::string("Layer data is not valid ") + (gzip ? "gzip" : "zlib") + " data");
    out.resize(produced);
    return out;
}

}  // namespace

// Properties --------------------------------------------------------------------------------

const std::string* PropertyCollection::Find(const std::string& name) const {
    // A linear search in document order, so the first of several properties with the same name
    // wins. The result points into the collection and is good for as long as its entries stay
    // unchanged.
    for (const auto& [k, v] : entries)
        if (k == name) return &v;
    return nullptr;
}

std::shared_ptr<PropertyCollection> PropertyCollection::Read(const xml_node& properties) {
    auto p = std::make_shared<PropertyCollection>();
    for (auto prop : properties.children("property")) {
        // TMX may store a property's value as the element's text instead of in an attribute, as it
        // does for strings of several lines. An attribute that is present but empty still takes
        // precedence over the text.
        std::string value = prop.attribute("value") ? prop.attribute("value").value() : prop.text().get();
        p->entries.emplace_back(prop.attribute("name").value(), std::move(value));
    }
    return p;
}

// A null collection and a missing name both give an empty string. The typed readers below build on
// this, so for them absence turns into false or zero; use Has to tell absence from an empty value.
std::string PropertyReader::AsString(const std::shared_ptr<PropertyCollection>& p, const std::string& name) {
    const std::string* v = p ? p->Find(name) : nullptr;
    return v ? *v : std::string();
}
bool PropertyReader::AsBoolean(const std::shared_ptr<PropertyCollection>& p, const std::string& name) {
    const std::string v = Lower(AsString(p, name));
    return v == "true" || v == "1";
}
int PropertyReader::AsInt(const std::shared_ptr<PropertyCollection>& p, const std::string& name) {
    auto v = ParseInt(AsString(p, name));
    // Text that is no whole number and a number outside 32 bits both read as 0, without an error.
    return v && *v >= INT32_MIN && *v <= INT32_MAX ? static_cast<int>(*v) : 0;
}
float PropertyReader::AsFloat(const std::shared_ptr<PropertyCollection>& p, const std::string& name) {
    auto v = ParseFloat(AsString(p, name));
    return v ? static_cast<float>(*v) : 0.0f;
}
bool PropertyReader::Has(const std::shared_ptr<PropertyCollection>& p, const std::string& name) {
    return p && p->Has(name);
}

// Nodes -------------------------------------------------------------------------------------

namespace {
// Rebuilds a pugixml handle from the stored raw pointer. A null pointer gives an empty handle, on
// which pugixml lookups return empty results, so the MapNode methods need no null test of their
// own for reading.
xml_node NodeOf(const MapNode& n) {
    return xml_node(static_cast<pugi::xml_node_struct*>(const_cast<void*>(n.node)));
}
// The document's shared pointer travels with each node because pugixml nodes live in memory owned
// by the document; a MapNode held without it could be left pointing at freed memory.
MapNode Wrap(const std::shared_ptr<pugi::xml_document>& doc, const xml_node& n) {
    return MapNode{doc, n ? n.internal_object() : nullptr};
}

// An "object" element; positions, sizes and points multiplied by `scale`.
std::shared_ptr<Tessmap::MapObject> ReadObject(const xml_node& o, float scale) {
    auto obj = std::make_shared<Tessmap::MapObject>();
    obj->Id = IntAttribute(o, "id", 0);
    obj->Name = o.attribute("name").value();
    obj->Type = o.attribute("type").value();
    obj->X = FloatAttribute(o, "x", 0) * scale;
    obj->Y = FloatAttribute(o, "y", 0) * scale;
    obj->Width = FloatAttribute(o, "width", 0) * scale;
    obj->Height = FloatAttribute(o, "height", 0) * scale;
    // The rotation is an angle, so unlike the lengths around it it is not multiplied by the scale.
    obj->Rotation = FloatAttribute(o, "rotation", 0);
    obj->Visible = std::string_view(o.attribute("visible").as_string("1")) == "1";
    // The tests run from gid to ellipse to polygon or polyline, and the first match decides the
    // type. An object with none of these keeps the type it was constructed with.
    if (auto gid = o.attribute("gid")) {
        obj->ObjectType = MapObjectType::Tile;
        // Read through ParseInt rather than IntAttribute because TMX keeps flip flags in the top
        // bits of a gid, which can push it above INT32_MAX. Unreadable text gives 0.
        obj->Gid = static_cast<uint32_t>(ParseInt(gid.value()).value_or(0));
    } else if (o.child("ellipse")) {
        obj->ObjectType = MapObjectType::Ellipse;
    } else if (auto poly = o.child("polygon") ? o.child("polygon") : o.child("polyline")) {
        obj->ObjectType = std::string_view(poly.name()) == "polygon" ? MapObjectType::Polygon : MapObjectType::Polyline;
        std::istringstream in(poly.attribute("points").value());
        std::string pair;
        // Blanks separate the pairs and a comma separates x from y. With a scale of 1/32, "0,0
        // 32,16" gives the points (0, 0) and (1, 0.5).
        while (in >> pair) {
            const auto comma = pair.find(',');
            auto px = ParseFloat(std::string_view(pair).substr(0, comma));
            // A pair without a comma has no y, which leads to the failure below rather than to a
            // guessed coordinate.
            auto py = comma == std::string::npos ? std::nullopt : ParseFloat(std::string_view(pair).substr(comma + 1));
            if (!px || !py) Fail("Object " + std::to_string(obj->Id) + " has a point that is not a number: " + pair);
            obj->Points.emplace_back(static_cast<float>(*px) * scale, static_cast<float>(*py) * scale);
        }
    }
    if (auto props = o.child("properties")) obj->Properties = PropertyCollection::Read(props);
    return obj;
}
}  // namespace

std::string MapNode::Name() const { return NodeOf(*this).name(); }
// Returns nullopt for an attribute that is absent and an empty string for one that is present but
// empty, so callers can tell the two apart.
std::optional<std::string> MapNode::Attribute(const std::string& name) const {
    auto a = NodeOf(*this).attribute(name.c_str());
    if (!a) return std::nullopt;
    return std::string(a.value());
}
// This is const because the handle stays the same, but it changes the shared document: other
// MapNodes for the same element see the new value. On an empty node it does nothing.
void MapNode::SetAttribute(const std::string& name, const std::string& value) const {
    auto n = NodeOf(*this);
    if (!n) return;
    auto a = n.attribute(name.c_str());
    if (!a) a = n.append_attribute(name.c_str());
    a.set_value(value.c_str());
}
std::string MapNode::Text() const { return NodeOf(*this).text().get(); }
std::vector<MapNode> MapNode::Children() const {
    std::vector<MapNode> out;
    // Text, comments and other non-element nodes are passed over, so the result holds child
    // elements in document order.
    for (auto c : NodeOf(*this).children())
        if (c.type() == pugi::node_element) out.push_back(Wrap(document, c));
    return out;
}
// A name that is not found gives a MapNode with a null node pointer, not an exception.
MapNode MapNode::Child(const std::string& name) const { return Wrap(document, NodeOf(*this).child(name.c_str())); }

// Layers ------------------------------------------------------------------------------------

void Layer::ReadBase(const xml_node& node, const Map& map) {
    // The name is read before anything else because the error messages below quote it. The
    // attribute must exist, but it may be empty.
    Name = Required(node, "name");
    if (Name.empty()) Name = "Layer";
    Width = IntAttribute(node, "width", 0);
    Height = IntAttribute(node, "height", 0);
    if (Width < 0 || Height < 0) Fail("Layer '" + Name + "' has a negative size");
    // The product is taken in 64 bits: 65536 by 65536 would not fit in 32. The check has to come
    // before the cells are allocated from these sizes.
    if (int64_t{Width} * Height > kMaxLayerCells)
        Fail("Layer '" + Name + "' has more than " + std::to_string(kMaxLayerCells) + " cells");
    auto visible = node.attribute("visible");
    Visible = !visible || std::string_view(visible.value()) == "1";
    Opacity = FloatAttribute(node, "opacity", 1.0f);
    if (auto props = node.child("properties")) Properties = PropertyCollection::Read(props);
    LayerGameObject = engine::GameObject::Create(Name);
    // The map's own object has to exist by now for the layer to hang under it, which is why Build
    // creates it before any layer is read.
    if (map.MapObject) LayerGameObject->transform()->SetParent(map.MapObject->transform(), false);
    LayerGameObject->transform()->SetLocalPosition({0, 0, 0});
    LayerGameObject->isStatic = true;
    LayerGameObject->SetActive(Visible);
}

TileLayer::TileLayer(const std::shared_ptr<MapNode>& mapNode, const std::shared_ptr<Map>& map, int32_t layerDepth, bool makeUniqueTiles,
                     Materials materials)
    : MakeUniqueTiles(makeUniqueTiles), BaseMap(map), BaseMaterials(std::move(materials)) {
    if (!mapNode || mapNode->Empty()) throw std::invalid_argument("Value cannot be null.\nParameter name: node");
    if (!map) throw std::invalid_argument("Value cannot be null.\nParameter name: map");
    const xml_node node = NodeOf(*mapNode);
    // The order from here on matters: ReadBase sets Width and Height, Data is sized from them, and
    // ReadData takes the size of Data as the number of cells it may fill.
    ReadBase(node, *map);
    // Zero is the starting value of each cell, and it remains wherever Base64 or CSV data ends
    // before the layer is full.
    Data.assign(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height), 0);
    LayerDepth = layerDepth;
    ReadData(node.child("data"));
    Tiles = std::make_shared<TileGrid>(Width, Height);
}

void TileLayer::ReadData(const xml_node& data) {
    const std::size_t cells = Data.size();
    const std::string encoding = data.attribute("encoding").value();
    if (encoding == "base64") {
        std::string text = data.text().get();
        // Layer text is usually indented and broken into lines. The blanks must go before decoding
        // so that the length test below counts Base64 characters alone.
        std::erase_if(text, [](unsigned char c) { return std::isspace(c) != 0; });
        auto bytes = Orv::Base64Decode(text);
        if (!bytes || text.size() % 4 != 0) Fail("Layer '" + Name + "' holds data that is not Base64");
        auto compression = data.attribute("compression");
        if (compression) {
            const std::string c = compression.value();
            // A cell takes four bytes, so this limit is the exact size of a full layer, and
            // Inflate refuses anything longer.
            if (c == "gzip" || c == "zlib") *bytes = Inflate(*bytes, c == "gzip", cells * 4);
            else Fail("Unknown compression: " + c);
        }
        // Uncompressed data has not been through the limit in Inflate, so its length is tested
        // here, before the loop writes into Data.
        if (bytes->size() > cells * 4) Fail("Layer data holds more values than the layer has cells");
        // Stops before an incomplete last group, so one to three left-over bytes are ignored.
        for (std::size_t i = 0; i + 4 <= bytes->size(); i += 4) {
            const uint8_t* b = bytes->data() + i;
            // Cells are stored with the lowest byte first and put together by shifts, which makes
            // the result independent of the machine's byte order: the bytes 1, 1, 0, 0 give 1 +
            // 256 = 257.
            Data[i / 4] = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
        }
    } else if (encoding == "csv") {
        const char* p = data.text().get();
        std::size_t i = 0;
        while (*p) {
            const char* start = p;
            while (*p && *p != ',' && *p != '\n' && *p != '\r') ++p;
            std::string_view piece(start, static_cast<std::size_t>(p - start));
            // Steps over the separator, but not over the terminating zero, which the outer loop
            // still needs to see in order to stop.
            if (*p) ++p;
            piece = Trim(piece);
            // Line breaks separate values just as commas do, so "1,2,\n3,4" yields an empty piece
            // between the rows. It is skipped without using up a cell, and 3 lands in the third
            // one.
            if (piece.empty()) continue;
            auto v = ParseInt(piece);
            // The whole unsigned 32-bit range is allowed, since flip flags occupy the top bits of
            // a cell.
            if (!v || *v < 0 || *v > UINT32_MAX) Fail("Layer '" + Name + "' holds a value that is not a cell: " + std::string(piece));
            if (i >= cells) Fail("Layer data holds more values than the layer has cells");
            Data[i++] = static_cast<uint32_t>(*v);
        }
    } else if (encoding.empty()) {
        std::size_t i = 0;
        // A layer with no data element also arrives here, as its encoding reads as empty; it then
        // fails the count below unless it has no cells.
        for (auto t : data.children("tile")) {
            if (i >= cells) Fail("Too many tile nodes to fill data");
            auto gid = ParseInt(t.attribute("gid").value());
            // A tile element whose gid is missing or unusable still takes up its cell, as 0, so
            // the cells after it keep their positions.
            Data[i++] = gid && *gid >= 0 && *gid <= UINT32_MAX ? static_cast<uint32_t>(*gid) : 0;
        }
        // This form must supply a value for each cell, unlike Base64 and CSV, where a short list
        // leaves zeros at the end.
        if (i < cells) Fail("Not enough tile nodes to fill data");
    } else {
        Fail("Unknown encoding: " + encoding);
    }
}

std::shared_ptr<MapObjectLayer> MapObjectLayer::Read(const xml_node& node, const Map& map, int depth) {
    auto layer = std::make_shared<MapObjectLayer>();
    layer->ReadBase(node, map);
    layer->LayerDepth = depth;
    for (auto o : node.children("object")) {
        // A scale of 1 keeps object layers in document pixels. The collision shapes of tiles go
        // through the same reader with a different scale.
        auto obj = ReadObject(o, 1.0f);
        layer->Objects.push_back(std::move(obj));
    }
    return layer;
}

// The map -----------------------------------------------------------------------------------

std::shared_ptr<Map> Map::New(const std::shared_ptr<engine::TextAsset>& text, const std::string& path,
                              const std::shared_ptr<engine::GameObject>& parent,
                              const std::shared_ptr<engine::Material>& baseMaterial, int32_t sortingOrder,
                              const TextureLoader::Ptr& textureLoader, const SpriteLoader::Ptr& spriteLoader) {
    // The map must be owned by a shared pointer before Build runs, because tile layers are handed
    // shared_from_this() while it is still loading.
    auto map = std::make_shared<Map>();
    try {
        map->Build(text, path, parent, baseMaterial, sortingOrder, textureLoader, spriteLoader);
    } catch (...) {
        // A failed load must not leave a half-built map object in the scene. The pointer is still
        // null if Build failed before creating it, and the exception goes on to the caller
        // unchanged.
        if (map->MapObject) engine::Object::DestroyImmediate(map->MapObject);
        throw;
    }
    return map;
}

void Map::Build(const std::shared_ptr<engine::TextAsset>& text, const std::string& path,
                const std::shared_ptr<engine::GameObject>& parent, const std::shared_ptr<engine::Material>& baseMaterial,
                int32_t sortingOrder, const TextureLoader::Ptr& textureLoader, const SpriteLoader::Ptr& spriteLoader) {
    if (!text) Fail("The map text is missing");
    Parent = parent;
    BaseTileMaterial = baseMaterial;
    DefaultSortingOrder = sortingOrder;
    auto doc = std::make_shared<pugi::xml_document>();
    const auto& bytes = text->bytes();
    auto parsed = doc->load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) Fail(std::string("The map is not an XML document: ") + parsed.description() + " at offset " +
                      std::to_string(parsed.offset));
    const xml_node root = doc->child("map");
    if (!root) Fail("The map document has no 'map' element");
    // RootNode keeps the document alive after this function returns, and the layers are later read
    // from it.
    RootNode = std::make_shared<MapNode>(Wrap(doc, root));
    MapName = text->GetName().empty() ? "Map" : text->GetName();
    // For the path "maps/town/a.xml" the directory becomes "maps/town/". It must end in a slash
    // because image sources are appended to it directly.
    const auto slash = path.find_last_of('/');
    MapDirectory = slash == std::string::npos ? std::string() : path.substr(0, slash);
    if (MapDirectory.empty() || MapDirectory.back() != '/') MapDirectory += '/';

    Version = root.attribute("version").value();
    const std::string orientation = Lower(Required(root, "orientation"));
    if (orientation == "orthogonal") Orientation_ = Orientation::Orthogonal;
    else if (orientation == "isometric") Orientation_ = Orientation::Isometric;
    else if (orientation == "staggered") Orientation_ = Orientation::Staggered;
    else Fail(std::string("Unknown orientation: ") + root.attribute("orientation").value());
    if (auto bg = root.attribute("backgroundcolor")) {
        auto c = HexColor(bg.value());
        if (!c) Fail(std::string("Attribute 'backgroundcolor' is not a colour: ") + bg.value());
        BackgroundColor = *c;
    }
    Width = IntAttribute(root, "width", 0, true);
    Height = IntAttribute(root, "height", 0, true);
    TileWidth = IntAttribute(root, "tilewidth", 0, true);
    TileHeight = IntAttribute(root, "tileheight", 0, true);
    if (Width < 0 || Height < 0) Fail("The map has a negative size");
    // The tile width is used as a divisor when collision shapes and image layers are converted to
    // map units, so zero has to be refused here. A map of zero cells, in contrast, is accepted.
    if (TileWidth <= 0 || TileHeight <= 0) Fail("The map's tile width and height must be positive");
    if (auto ro = root.attribute("renderorder")) {
        std::string r = Lower(ro.value());
        // TMX writes these names with hyphens, so "right-down" is compared as "right_down".
        std::replace(r.begin(), r.end(), '-', '_');
        if (r == "right_down") RenderOrder = MapRenderOrder::Right_Down;
        else if (r == "right_up") RenderOrder = MapRenderOrder::Right_Up;
        else if (r == "left_down") RenderOrder = MapRenderOrder::Left_Down;
        else if (r == "left_up") RenderOrder = MapRenderOrder::Left_Up;
        else Fail(std::string("Unknown render order: ") + ro.value());
    }

    // Created once the attributes have passed their checks, so a bad header leaves nothing to
    // destroy, and before the tile sets, whose completion builds layers under it.
    MapObject = engine::GameObject::Create(MapName);
    if (parent) {
        MapObject->transform()->SetParent(parent->transform(), false);
        MapObject->layer = parent->layer;
    }
    MapObject->transform()->SetLocalPosition({0, 0, 0});
    if (auto props = root.child("properties")) Properties = PropertyCollection::Read(props);

    for (auto ts : root.children("tileset")) {
        (void)ts;
        // All tile sets are counted before the first is read. Counting while reading would let the
        // first finished set match the total and start the layers too early.
        ++TileSetsToLoad;
    }
    // Image layers load through the same texture loader while the map is built.
    m_buildTextureLoader = textureLoader;
    // The guard drops the loader when Build ends, by return or by exception, so the map does not
    // hold on to it beyond loading.
    struct Reset {
        TextureLoader::Ptr& loader;
        ~Reset() { loader.reset(); }
    } reset{m_buildTextureLoader};
    // With no tile sets there is no last one to finish, so the step that builds the layers has to
    // be started here.
    if (TileSetsToLoad == 0) ContinueLoadingTiledMapAfterTileSetsLoaded();
    else
        for (auto ts : root.children("tileset")) ReadTileSet(ts, textureLoader, spriteLoader);
    // Set after the layers have been built, so code that runs during layer construction cannot
    // rely on the pixel sizes.
    PixelWidth = Width * TileWidth;
    PixelHeight = Height * TileHeight;
}


void Map::ReadTileSet(const xml_node& node, const TextureLoader::Ptr& textureLoader,
                      const SpriteLoader::Ptr& spriteLoader) {
    auto set = std::make_shared<TileSet>();
    {
        auto first = ParseInt(node.attribute("firstgid").value());
        // A first id that is missing, unreadable or out of range falls back to 1, the number at
        // which TMX global ids start.
        set->FirstId = first && *first >= 0 && *first <= INT32_MAX ? static_cast<int32_t>(*first) : 1;
    }
    set->Name = Required(node, "name");
    set->TileWidth = IntAttribute(node, "tilewidth", 0);
    set->TileHeight = IntAttribute(node, "tileheight", 0);
    if (set->TileWidth <= 0 || set->TileHeight <= 0)
        Fail("Tile set '" + set->Name + "' must have a positive tile width and height");
    set->Spacing = IntAttribute(node, "spacing", 0);
    set->Margin = IntAttribute(node, "margin", 0);
    if (auto off = node.child("tileoffset")) {
        set->TileOffsetX = IntAttribute(off, "x", 0);
        // TMX counts y downwards and the engine counts it upwards, so the sign is turned.
        set->TileOffsetY = -IntAttribute(off, "y", 0);
    }
    if (auto image = node.child("image")) {
        set->Image = std::string(image.attribute("source").value());
        if (auto trans = image.attribute("trans")) {
            auto c = HexColor(trans.value());
            if (!c) Fail("Tile set '" + set->Name + "' has a colour key that is not a colour: " + trans.value());
            set->ColorKey = *c;
        }
    }
    for (auto t : node.children("tile")) {
        // The table comes into being with the first tile element; its absence after the loop is
        // what marks a tile set without per-tile entries.
        if (!set->m_tileImage) set->m_tileImage.emplace();
        // Document ids are local to the set and become global by adding the first id: tile 4 of a
        // set starting at 101 is 105. The sum is made in 64 bits so that it can be range-checked
        // before it is narrowed.
        const int64_t gid64 = int64_t{IntAttribute(t, "id", 0, true)} + set->FirstId;
        if (gid64 < 0 || gid64 > UINT32_MAX) Fail("Tile set '" + set->Name + "' has a tile id out of range");
        const auto gid = static_cast<uint32_t>(gid64);
        TileImage& entry = (*set->m_tileImage)[gid];
        if (auto image = t.child("image")) {
            entry.Width = IntAttribute(image, "width", 0);
            entry.Height = IntAttribute(image, "height", 0);
            entry.Source = image.attribute("source").value();
        }
        if (auto props = t.child("properties")) set->TileProperties[gid] = PropertyCollection::Read(props);
        if (auto anim = t.child("animation")) {
            // Frames name their tiles by local id, so each one gets the same shift by the first id
            // as the tile itself. The duration is kept as written.
            auto& frames = set->AnimatedTiles[gid];
            for (auto f : anim.children("frame"))
                frames.push_back({static_cast<uint32_t>(IntAttribute(f, "tileid", 0) + set->FirstId),
                                  IntAttribute(f, "duration", 0)});
        }
        // Gathers what belongs to one tile, sharing the property collection already stored for its
        // gid. It is recorded in TilesObjects if it has properties, frames or collisions, so a
        // plain tile has no entry there.
        TileObjects objects;
        if (auto props = t.child("properties")) objects.Properties = set->TileProperties[gid];
        if (auto anim = set->AnimatedTiles.find(gid); anim != set->AnimatedTiles.end()) objects.Frames = anim->second;
        if (auto group = t.child("objectgroup"); group && group.child("object")) {
            // Collision shapes in map units, like the cells they belong to.
            auto layer = std::make_shared<MapObjectLayer>();
            for (auto o : group.children("object")) {
                // Both axes are divided by the map's tile width, not the set's: with 32-pixel map
                // tiles, a box 16 pixels wide becomes 0.5 units.
                auto obj = ReadObject(o, 1.0f / static_cast<float>(TileWidth));
                objects.Collisions.push_back(std::move(obj));
            }
        }
        if (objects.Properties || !objects.Frames.empty() || !objects.Collisions.empty())
            set->TilesObjects[gid] = std::move(objects);
    }
    if (!set->m_tileImage) {
        // A sheet tile set has no per-tile images to build tiles from on this path.
        engine::Debug::LogError("Tile set \"" + set->Name +
                                "\" has no per-tile images; sheet tile sets are not built, so the map gets no layers");
        // Leaving here skips OnTileSetFinished, so the loaded count stays below the total and the
        // layers are not built, whatever the other sets do.
        return;
    }
    try {
        BuildTilesUseAtlas(*set, textureLoader, spriteLoader);
        OnTileSetFinished(set);
    } catch (...) {
        // The set holds its tiles and the tiles hold the set, a cycle that shared pointers cannot
        // release on their own. Emptying the table breaks it before the exception leaves.
        set->Tiles.clear();  // its tiles hold the set
        throw;
    }
}

// Breaks the same ownership cycle for finished sets; without this, tile sets and their tiles would
// outlive the map.
Map::~Map() {
    for (const auto& set : TileSets) set->Tiles.clear();
}

void Map::BuildTilesUseAtlas(TileSet& set, const TextureLoader::Ptr& textureLoader,
                             const SpriteLoader::Ptr& spriteLoader) {
    for (const auto& [gid, entry] : *set.m_tileImage) {
        if (entry.Source.empty())
            Fail("Tile " + std::to_string(gid) + " of tile set '" + set.Name + "' has no image");
        const auto dot = entry.Source.find_last_of('.');
        const auto lastSlash = entry.Source.find_last_of('/');
        // The extension is cut at the last dot only if that dot follows the last slash.
        // "tiles/grass.png" becomes "tiles/grass", while "v1.2/grass" keeps its full text because
        // its dot is part of a folder.
        const std::string stem = dot != std::string::npos && (lastSlash == std::string::npos || dot > lastSlash)
                                     ? entry.Source.substr(0, dot)
                                     : entry.Source;
        // One texture serves the whole set and is named by the first folder of a tile's source:
        // "tiles/grass.png" asks for "tiles" under the map's directory. While the result is null,
        // the next tile tries again.
        if (!set.Texture) {
            const auto slash = stem.find('/');
            if (slash == std::string::npos)
                Fail("The image source \"" + entry.Source + "\" of tile set '" + set.Name +
                     "' has no \"/\": the tile-set texture is named by its first folder");
            if (textureLoader) set.Texture = textureLoader->Invoke(MapDirectory + stem.substr(0, slash));
        }
        std::shared_ptr<engine::Sprite> sprite = spriteLoader ? spriteLoader->Invoke(MapDirectory + stem) : nullptr;
        // A sprite that cannot be had is not an error: that gid simply gets no Tile, and the rest
        // of the set is still built.
        if (!sprite) continue;
        // shared_from_this needs the set to be owned by a shared pointer already, which
        // ReadTileSet ensures by creating it with make_shared.
        auto tile = std::make_shared<Tile>(std::static_pointer_cast<TileSet>(set.shared_from_this()), sprite,
                                           static_cast<int32_t>(gid), entry.Width);
        set.Tiles[gid] = std::move(tile);
    }
}

void Map::OnTileSetFinished(const std::shared_ptr<TileSet>& set) {
    TileSets.push_back(set);
    // emplace does not overwrite an existing entry, so tile sets whose id ranges overlap are
    // detected here instead of one silently replacing tiles of the other.
    for (const auto& [gid, tile] : set->Tiles)
        if (!Tiles.emplace(gid, tile).second) Fail("The global tile id " + std::to_string(gid) + " is used twice");
    // The last set to finish starts the layers. They must wait for it because they receive the
    // list of materials, one for each tile set.
    if (++TileSetsLoaded == TileSetsToLoad) ContinueLoadingTiledMapAfterTileSetsLoaded();
}

void Map::LoadImageLayer(ImageLayer& layer, const xml_node& node, int32_t index) {
    const xml_node image = node.child("image");
    // The layer itself stays valid without an image; it just has no texture and no image object.
    if (!image) return;
    const std::string source = image.attribute("source").value();
    layer.ImageSource = MapDirectory + source;
    const auto dot = layer.ImageSource.find_last_of('.');
    const auto slash = layer.ImageSource.find_last_of('/');
    const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                 ? layer.ImageSource.substr(0, dot)
                                 : layer.ImageSource;
    // The loader is set while Build runs and null afterwards, so an image layer read at another
    // time takes the failure path below.
    if (m_buildTextureLoader) layer.Texture = m_buildTextureLoader->Invoke(stem);
    if (!layer.Texture) {
        engine::Debug::LogError("Image layer '" + layer.Name + "' could not load its image \"" + stem + "\"");
        return;
    }
    // Top-left at the layer's pixel offset; one map unit per map tile width of pixels.
    auto sprite = engine::Sprite::Create(
        layer.Texture, engine::Rect{0, 0, static_cast<float>(layer.Texture->width()), static_cast<float>(layer.Texture->height())},
        {0, 1}, static_cast<float>(TileWidth));
    if (!sprite) return;
    sprite->SetName(layer.Name);
    layer.ImageObject = engine::GameObject::Create(layer.Name + " Image");
    layer.ImageObject->transform()->SetParent(layer.LayerGameObject->transform(), false);
    // Both offsets are divided by the tile width, matching the sprite's pixels per unit, and y is
    // turned upwards. With 32-pixel tiles, an offset of 64 and 32 pixels becomes (2, -1).
    layer.ImageObject->transform()->SetLocalPosition(
        {FloatAttribute(node, "offsetx", 0) / static_cast<float>(TileWidth),
         -FloatAttribute(node, "offsety", 0) / static_cast<float>(TileWidth), 0});
    auto renderer = layer.ImageObject->AddComponent<engine::SpriteRenderer>();
    renderer->sprite = sprite;
    // Uses the same step per layer as the tile layers do, so images sort among them by document
    // order. Layer 3 of a map 50 rows high gets 3 * 50 * 2 = 300; the product is made in 64 bits
    // and clamped.
    renderer->sortingOrder = static_cast<int32_t>(std::clamp<int64_t>(int64_t{index} * Height * 2, INT32_MIN, INT32_MAX));
    // A clone, because the texture and colour set next must not reach the base material that other
    // layers and tile sets also start from.
    auto material = BaseTileMaterial ? BaseTileMaterial->Clone() : std::make_shared<engine::Material>();
    material->SetTexture("_MainTex", layer.Texture);
    if (layer.Opacity < 1) material->SetColor("_Color", {1, 1, 1, layer.Opacity});
    renderer->sharedMaterial = std::move(material);
}

void Map::ContinueLoadingTiledMapAfterTileSetsLoaded() {
    const auto start = std::chrono::steady_clock::now();
    // Rebuilt in the order of TileSets, so a material and its tile set share an index. This must
    // be complete before the first TileLayer is constructed, as each one is given the list.
    Materials.clear();
    for (const auto& set : TileSets) {
        auto m = BaseTileMaterial ? BaseTileMaterial->Clone() : std::make_shared<engine::Material>();
        m->SetTexture("_MainTex", set->Texture);
        Materials.push_back(std::move(m));
    }
    Layers.clear();
    std::map<std::string, std::shared_ptr<Layer>> byName;
    const xml_node root = NodeOf(*RootNode);
    // Two counters: index numbers layers of each kind and sets depth and sorting, while
    // tileLayerIndex numbers tile layers alone and picks the entry in PerLayerMakeUniqueTiles. An
    // object group between two tile layers advances just the first.
    int32_t index = 0, tileLayerIndex = 0;
    for (auto child : root.children()) {
        const std::string_view kind = child.name();
        if (kind != "layer" && kind != "objectgroup" && kind != "imagelayer") continue;
        const int32_t i = index++;
        std::shared_ptr<Layer> layer;
        if (kind == "layer") {
            // The global choice holds for tile layers beyond the end of the per-layer list.
            bool unique = GlobalMakeUniqueTiles;
            if (static_cast<std::size_t>(tileLayerIndex) < PerLayerMakeUniqueTiles.size())
                unique = PerLayerMakeUniqueTiles[static_cast<std::size_t>(tileLayerIndex)];
            ++tileLayerIndex;
            auto tl = std::make_shared<TileLayer>(std::make_shared<MapNode>(Wrap(RootNode->document, child)), shared_from_this(), 1 - i, unique,
                                                  Materials);
            // Leaves each layer a block of 2 * Height sorting values. With 50 rows, the layers
            // start at 0, 100, 200 and so on, up to the clamp.
            tl->SortingOrderStart = static_cast<int32_t>(std::clamp<int64_t>(int64_t{i} * Height * 2, INT32_MIN, INT32_MAX));
            layer = tl;
        } else if (kind == "objectgroup") {
            layer = MapObjectLayer::Read(child, *this, 1 - i);
        } else {
            auto il = std::make_shared<ImageLayer>();
            il->ReadBase(child, *this);
            LoadImageLayer(*il, child, i);
            layer = il;
        }
        if (byName.count(layer->Name)) {
            std::string name;
            // Numbering starts at 2, so three layers called "Ground" become "Ground", "Ground2"
            // and "Ground3". A number already taken by another layer is passed over. The layer's
            // game object keeps the name it was created with.
            for (int n = 2;; ++n) {
                name = layer->Name + std::to_string(n);
                if (!byName.count(name)) break;
            }
            engine::Debug::Log("Renaming layer \"" + layer->Name + "\" to \"" + name + "\" to make a unique name.");
            layer->Name = name;
        }
        // Depth falls as the index rises: 1, 0, -1 and so on. Image layers get their depth here,
        // while the other two kinds already hold the same value.
        layer->LayerDepth = 1 - i;
        Layers.push_back(layer);
        byName[layer->Name] = layer;
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::ostringstream line;
    line << "Map ContinueLoadingTiledMapAfterTileSetsLoaded " << elapsed;
    engine::Debug::Log(line.str());
}

}  // namespace Tessmap
