#pragma once
// Builds asset bundles in code with the engine's own bundle writer (the one orv-pack uses),
// and the images and JSON documents that go into them. Tests that use it link orv_engine and
// JPEG::JPEG (MakeJpeg encodes with libjpeg-turbo).
#include <cstdio>
#include <jpeglib.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/ImageCodec.h"

namespace testsupport {

using Json = nlohmann::json;

// Pixels of a w x h image whose pixel (x, y) is (x, y, x + y, 255) modulo 256, so a test can
// tell where a pixel came from.
inline std::vector<uint8_t> PatternPixels(int w, int h) {
    std::vector<uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(x + y);
            p[3] = 255;
        }
    return px;
}

inline std::vector<uint8_t> MakePng(int w, int h) {
    std::vector<uint8_t> out;
    std::string error;
    const auto px = PatternPixels(w, h);
    if (!engine::EncodePng(w, h, px.data(), px.size(), out, error)) throw std::runtime_error("MakePng: " + error);
    return out;
}

// A baseline JPEG of one flat colour (flat, so the lossy coding gives the colour back closely).
inline std::vector<uint8_t> MakeJpeg(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(static_cast<std::size_t>(w) * 3);
    for (int x = 0; x < w; ++x) {
        row[x * 3] = r;
        row[x * 3 + 1] = g;
        row[x * 3 + 2] = b;
    }
    while (c.next_scanline < c.image_height) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<uint8_t> out(mem, mem + size);
    jpeg_destroy_compress(&c);
    std::free(mem);
    return out;
}

// {"asset": name} with the bundle and kind when given.
inline Json AssetRef(const std::string& name, const std::string& bundle = "", const std::string& kind = "") {
    Json j = {{"asset", name}};
    if (!bundle.empty()) j["bundle"] = bundle;
    if (!kind.empty()) j["kind"] = kind;
    return j;
}

inline Json ObjectRef(const std::string& id, const std::string& component = "") {
    Json j = {{"object", id}};
    if (!component.empty()) j["component"] = component;
    return j;
}

inline Json ComponentDoc(const std::string& type, Json fields = Json::object()) {
    return {{"type", type}, {"fields", std::move(fields)}};
}

inline Json NodeDoc(const std::string& name, Json components = Json::array(), Json children = Json::array()) {
    return {{"name", name}, {"components", std::move(components)}, {"children", std::move(children)}};
}

inline Json TemplateDoc(Json root) { return {{"root", std::move(root)}}; }

inline Json SpriteDoc(const std::string& texture, const std::vector<float>& rect = {}, float px = 0.5f, float py = 0.5f) {
    Json j = {{"texture", AssetRef(texture, "", "texture")}, {"pivot", {px, py}}};
    if (!rect.empty()) j["rect"] = rect;
    return j;
}

inline std::vector<uint8_t> BundleBytes(const engine::BundleWriter& w) {
    std::vector<uint8_t> out;
    std::string error;
    if (!w.WriteToMemory(out, &error)) throw std::runtime_error("BundleBytes: " + error);
    return out;
}

inline std::shared_ptr<engine::AssetBundle> LoadBundle(const engine::BundleWriter& w) {
    return engine::AssetBundle::LoadFromMemory(BundleBytes(w));
}

// A bundle with one texture of w x h (PNG) and a sprite over all of it, both named `name`.
inline engine::BundleWriter SpriteBundle(const std::string& bundle, const std::string& name, int w = 8, int h = 8) {
    engine::BundleWriter writer(bundle);
    writer.Add(engine::AssetKind::Texture, name, MakePng(w, h));
    writer.AddJson(engine::AssetKind::Sprite, name, SpriteDoc(name));
    return writer;
}

}  // namespace testsupport
