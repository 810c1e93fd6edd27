// The bundle reader beside libpng alone, a cached asset load beside a hash-map find, and copies
// of a 50-object template.
//
// BM_BundleTextureLoad opens a 4 MiB bundle holding one PNG texture, makes the texture and
// unloads the bundle; BM_LibpngDecode reads and decodes the same PNG file with libpng's own
// reader. The bundle path is meant to stay within 1.3x of libpng alone: the image is stored
// in the bundle without recompression, so the extra cost is the archive's directory, the index
// and one copy of the bytes.
#include <benchmark/benchmark.h>
#include <png.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <unordered_map>

#include "BundleFixture.h"
#include "engine/Debug.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/ui/Canvas.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

struct Files {
    fs::path dir = fs::temp_directory_path() / ("orv-bench-assets-" + std::to_string(::getpid()));
    fs::path png = dir / "big.png";
    fs::path bundle = dir / "big.bundle";
    std::uintmax_t bundleSize = 0;

    Files() {
        Debug::SetConsoleEcho(false);
        fs::create_directories(dir);
        // Smooth gradients with a little noise: compresses about as photographs and UI art do.
        const int side = 1480;
        std::vector<uint8_t> px(static_cast<std::size_t>(side) * side * 4);
        std::mt19937 rng(7);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                uint8_t* p = &px[(static_cast<std::size_t>(y) * side + x) * 4];
                const int n = static_cast<int>(rng() % 64);
                p[0] = static_cast<uint8_t>(x / 6 + n);
                p[1] = static_cast<uint8_t>(y / 6 + n);
                p[2] = static_cast<uint8_t>((x + y) / 12 + n);
                p[3] = 255;
            }
        std::vector<uint8_t> bytes;
        std::string error;
        EncodePng(side, side, px.data(), px.size(), bytes, error);
        std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        BundleWriter w("bench/big");
        w.Add(AssetKind::Texture, "big", bytes);
        w.WriteFile(bundle.string(), &error);
        bundleSize = fs::file_size(bundle);
    }
    ~Files() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const Files& TheFiles() {
    static Files f;
    return f;
}

void BM_BundleTextureLoad(benchmark::State& state) {
    const Files& f = TheFiles();
    for (auto _ : state) {
        auto bundle = AssetBundle::LoadFromFile(f.bundle.string());
        auto tex = bundle->LoadAsset<Texture2D>("big");
        benchmark::DoNotOptimize(tex->GetRawTextureData().data());
        bundle->Unload(true);
    }
    state.counters["bundle_MiB"] = static_cast<double>(f.bundleSize) / (1 << 20);
}
BENCHMARK(BM_BundleTextureLoad)->Unit(benchmark::kMillisecond);

void BM_LibpngDecode(benchmark::State& state) {
    const Files& f = TheFiles();
    for (auto _ : state) {
        png_image img{};
        img.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_file(&img, f.png.c_str());
        img.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> px(PNG_IMAGE_SIZE(img));
        png_image_finish_read(&img, nullptr, px.data(), 0, nullptr);
        benchmark::DoNotOptimize(px.data());
    }
}
BENCHMARK(BM_LibpngDecode)->Unit(benchmark::kMillisecond);

// An asset the bundle already made, asked for again, beside a find in a hash map handing out
// the same holder: the floor under every cached load the framework's loader answers.
void BM_CachedAssetLoad(benchmark::State& state) {
    static auto bundle = testsupport::LoadBundle(testsupport::SpriteBundle("bench/cached", "Sword", 4, 4));
    bundle->LoadAsset<Sprite>("Sword");
    for (auto _ : state) benchmark::DoNotOptimize(bundle->LoadAsset<Sprite>("Sword"));
}
BENCHMARK(BM_CachedAssetLoad);

void BM_HashMapFind(benchmark::State& state) {
    std::unordered_map<std::string, std::shared_ptr<Object>> map{{"Sword", std::make_shared<Object>("Sword")}};
    const std::string key = "Sword";
    for (auto _ : state) {
        std::shared_ptr<Object> found = map.find(key)->second;  // a load hands out a holder too
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_HashMapFind);

class Tag : public Behaviour {
public:
    std::string label;
    int order = 0;
    Vector3 offset;
    std::shared_ptr<GameObject> owner;
};

// A template of 50 objects: a root, 7 panels of 6 items and a last row of 7, each with a
// component of four fields (one a reference to the root).
std::shared_ptr<GameObject> FiftyObjectTemplate() {
    ComponentRegistry::Register<Tag>("Tag")
        .Field("label", &Tag::label)
        .Field("order", &Tag::order)
        .Field("offset", &Tag::offset)
        .Field("owner", &Tag::owner);
    auto tag = [](int i) {
        return testsupport::ComponentDoc("Tag", {{"label", "item" + std::to_string(i)}, {"order", i},
                                                 {"offset", {i, 0, 0}}, {"owner", testsupport::ObjectRef("root")}});
    };
    testsupport::Json panels = testsupport::Json::array();
    int n = 1;
    for (int p = 0; p < 7; ++p) {
        testsupport::Json items = testsupport::Json::array();
        for (int i = 0; i < 6; ++i, ++n) items.push_back(testsupport::NodeDoc("item", {tag(n)}));
        panels.push_back(testsupport::NodeDoc("panel", {tag(n++)}, items));
    }
    testsupport::Json root = testsupport::NodeDoc("root", {tag(0), testsupport::ComponentDoc("Canvas")}, panels);
    root["id"] = "root";
    BundleWriter w("bench/template");
    w.AddJson(AssetKind::Template, "Fifty", testsupport::TemplateDoc(root));
    static auto bundle = testsupport::LoadBundle(w);
    return bundle->LoadAsset<GameObject>("Fifty");
}

int CountObjects(const GameObject& go) {
    int n = 1;
    for (const auto& t : go.transform()->children()) n += CountObjects(*t->gameObject());
    return n;
}

void BM_InstantiateTemplate50(benchmark::State& state) {
    auto t = FiftyObjectTemplate();
    for (auto _ : state) {
        auto copy = Instantiate(t);
        benchmark::DoNotOptimize(copy.get());
        Object::DestroyImmediate(copy);
        ReleaseReferences(copy);
    }
    state.counters["objects"] = CountObjects(*t);
}
BENCHMARK(BM_InstantiateTemplate50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
