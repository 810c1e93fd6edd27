/*
 * Assembles TMX text by joining strings: TileSet and Layer make fragments, CsvData or Base64Data
 * fills a layer, MapXml wraps the joined body, and Text turns the result into the asset that
 * Map::New reads together with the loaders. Nothing is escaped or checked, so names and extra
 * attributes must already be valid XML, while a test can also describe a map that contradicts
 * itself. The order of fragments in the body decides the layer indices.
 */
#pragma once
// TMX documents and asset loaders made in code for the tile-map tests, benchmarks and fuzz
// targets: an isometric map whose tile set names sprites of the atlas "town_tiles", and loaders
// that answer every path with a texture or a sprite and record what was asked.
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/DataAssets.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "files/Base64.h"
#include "presentation/Map.h"

namespace tmxfixture {

// A tile set of `count` tiles "town_tiles/road_NN.png" 64 x 32, first gid `firstGid`.
inline std::string TileSet(int firstGid = 1, int count = 3, const std::string& name = "town",
                           const std::string& folder = "town_tiles") {
    std::string s = "<tileset firstgid=\"" + std::to_string(firstGid) + "\" name=\"" + name +
                    "\" tilewidth=\"64\" tileheight=\"32\">";
    for (int i = 0; i < count; ++i) {
        // Pads to two digits, so 7 becomes "07" and 12 stays "12". The tile id is local to the
        // set: its ID in the map is firstGid + i, so the defaults give 1 to 3.
        const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
        s += "<tile id=\"" + std::to_string(i) + "\"><image width=\"64\" height=\"32\" source=\"" + folder + "/road_" + n +
             ".png\"/></tile>";
    }
    return s + "</tileset>";
}

inline std::string CsvData(const std::vector<uint32_t>& cells) {
    std::string s = "<data encoding=\"csv\">";
    for (std::size_t i = 0; i < cells.size(); ++i) s += (i ? "," : "") + std::to_string(cells[i]);
    return s + "</data>";
}

inline std::vector<uint8_t> LittleEndian(const std::vector<uint32_t>& cells) {
    std::vector<uint8_t> b;
    // Shifting writes the lowest byte first whatever the host's byte order: 0x80000001 becomes 01
    // 00 00 80.
    for (uint32_t v : cells)
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
    return b;
}

// zlib (or gzip with `gzip`) of the bytes.
inline std::vector<uint8_t> Deflate(const std::vector<uint8_t>& in, bool gzip) {
    // Zeroed fields make zlib use its default allocators; deflateInit2 reads them, so they must be
    // set before the call.
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, gzip ? 16 + MAX_WBITS : MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound needs the initialised stream and gives the largest possible output, so one
    // Z_FINISH call has room to complete.
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(in.size())) + 32);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // avail_out is the space left over, so the difference is the compressed length.
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

// "", "zlib" or "gzip".
inline std::string Base64Data(const std::vector<uint32_t>& cells, const std::string& compression = "") {
    auto bytes = LittleEndian(cells);
    // Compression comes before Base64, and a reader must undo them in reverse. Any non-empty name
    // other than "gzip" gets zlib bytes, while the attribute carries the name as passed.
    if (!compression.empty()) bytes = Deflate(bytes, compression == "gzip");
    std::string s = "<data encoding=\"base64\"";
    if (!compression.empty()) s += " compression=\"" + compression + "\"";
    return s + ">" + Orv::Base64Encode(bytes) + "</data>";
}

// The width and height are not compared with the data, so the caller supplies w * h cells unless a
// mismatch is wanted. The extra text needs a leading space.
inline std::string Layer(const std::string& name, int w, int h, const std::string& data, const std::string& extra = "") {
    return "<layer name=\"" + name + "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\"" + extra +
           ">" + data + "</layer>";
}

inline std::string MapXml(int w, int h, const std::string& body, const std::string& orientation = "isometric",
                       int tw = 64, int th = 32, const std::string& extra = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><map version=\"1.2\" orientation=\"" + orientation +
           "\" renderorder=\"right-down\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
           "\" tilewidth=\"" + std::to_string(tw) + "\" tileheight=\"" + std::to_string(th) + "\"" + extra + ">" + body +
           "</map>";
}

inline std::shared_ptr<engine::TextAsset> Text(const std::string& xml, const std::string& name = "town") {
    auto t = std::make_shared<engine::TextAsset>(xml);
    t->SetName(name);
    return t;
}

// Loaders that answer every path and record the paths asked for.
struct Loaders {
    std::vector<std::string> textures, sprites;
    // When cleared, the loader still records the path but returns null, which imitates a missing
    // asset.
    bool answerTextures = true, answerSprites = true;
    std::shared_ptr<engine::Texture2D> texture = std::make_shared<engine::Texture2D>(64, 32);

    // The returned loader captures this, so the Loaders object must stay alive and in place as
    // long as the loader can be called.
    Tessmap::Map::TextureLoader::Ptr Texture() {
        return Tessmap::Map::TextureLoader::FromFunction([this](std::string p) -> std::shared_ptr<engine::Texture2D> {
            textures.push_back(p);
            if (!answerTextures) return nullptr;
            // Keeps the part after the last slash, so "Map/Town/town_tiles" gives "town_tiles".
            // Without a slash, npos + 1 wraps to 0 and the whole path is kept. The one texture is
            // renamed on each request.
            texture->SetName(p.substr(p.find_last_of('/') + 1));
            return texture;
        });
    }
    Tessmap::Map::SpriteLoader::Ptr Sprite() {
        return Tessmap::Map::SpriteLoader::FromFunction([this](std::string p) -> std::shared_ptr<engine::Sprite> {
            sprites.push_back(p);
            if (!answerSprites) return nullptr;
            // A new sprite for each request lets tests tell tiles apart by sprite pointer,
            // although they share the texture.
            auto s = engine::Sprite::Create(texture, {0, 0, 64, 32}, {0.5f, 0.5f}, 64);
            s->SetName(p.substr(p.find_last_of('/') + 1));
            return s;
        });
    }
};

}  // namespace tmxfixture
