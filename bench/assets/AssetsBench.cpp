// The bundle reader beside libpng alone, a cached asset load beside a hash-map find, and copies
// of a 50-object template; then the same through the asset facade (blocking and callback loads
// of a cached asset beside a find in a map from logical path to asset, a blocking load of the
// 4 MiB texture bundle beside libpng alone, and copies of the 50-object template).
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
#include "FrameDriver.h"
#include "ZipFixture.h"
#include "assets/AssetsUtils.h"
#include "engine/Application.h"
#include "files/FileUtils.h"
#include "engine/Debug.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ContentBuilder.h"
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
testsupport::Json FiftyObjectDoc() {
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
    return testsupport::TemplateDoc(root);
}

std::shared_ptr<GameObject> FiftyObjectTemplate() {
    BundleWriter w("bench/template");
    w.AddJson(AssetKind::Template, "Fifty", FiftyObjectDoc());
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

// ---- through the facade ----

// The facade on content built by the content tool's builder: Bench/sword (a sprite bundle),
// Bench/big (the 4 MiB texture), Bench/Fifty (the template), found under a search root in the
// writable folder (content there is read from disk).
struct Facade {
    fs::path dir = TheFiles().dir / "facade";
    std::unique_ptr<testsupport::FrameDriver> driver;

    Facade() {
        fs::create_directories(dir / "src/Bench");
        fs::copy_file(TheFiles().png, dir / "src/Bench/big.png", fs::copy_options::overwrite_existing);
        std::ofstream(dir / "src/Bench/sword.png", std::ios::binary) << BytesOf(testsupport::MakePng(8, 8));
        std::ofstream(dir / "src/Bench/Fifty.template.json") << FiftyObjectDoc().dump();
        ContentBuildOptions options;
        options.bundlePrefix = "rawassets/";
        std::string error;
        if (!BuildContent((dir / "src").string(), (dir / "data/out").string(), options, nullptr, &error))
            throw std::runtime_error("bench content: " + error);
        Application::SetPersistentDataPath((dir / "data").string());
        fs::create_directories(dir / "data");
        testsupport::WriteZip(dir / "game.apk", {{"assets/", ""}});
        Application::SetPackage((dir / "game.apk").string(), "assets/");
        driver = std::make_unique<testsupport::FrameDriver>();
        Orv::FileUtils::Instance()->AddSearchPath((dir / "data/out").string(), true);
        Orv::AssetsUtils::Instance()->Init(nullptr);
    }
    static std::string BytesOf(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
};

Facade& TheFacade() {
    static Facade f;
    return f;
}

const std::string kSwordPath = "Bench/sword";

void BM_FacadeCachedLoad(benchmark::State& state) {
    TheFacade();
    Orv::AssetsUtils::LoadTexture2D(kSwordPath);
    for (auto _ : state) benchmark::DoNotOptimize(Orv::AssetsUtils::LoadTexture2D(kSwordPath));
}
BENCHMARK(BM_FacadeCachedLoad);

void BM_FacadeCachedLoadByCallback(benchmark::State& state) {
    TheFacade();
    Orv::AssetsUtils::LoadTexture2D(kSwordPath);
    const Texture2D* last = nullptr;
    auto callback = Orv::AssetsUtils::Callback<Texture2D>::FromFunction(
        [&last](std::shared_ptr<Texture2D> t) { last = t.get(); });
    for (auto _ : state) {
        benchmark::DoNotOptimize(Orv::AssetsUtils::LoadTexture2DAsync(kSwordPath, callback, false));
        benchmark::DoNotOptimize(last);
    }
    if (!last) state.SkipWithError("the callback was not called");
}
BENCHMARK(BM_FacadeCachedLoadByCallback);

// The floor under both: a map from the logical path to the asset, handing out a holder.
void BM_PathMapFind(benchmark::State& state) {
    TheFacade();
    std::unordered_map<std::string, std::shared_ptr<Object>> map{{kSwordPath, Orv::AssetsUtils::LoadTexture2D(kSwordPath)}};
    for (auto _ : state) {
        std::shared_ptr<Object> found = map.find(kSwordPath)->second;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PathMapFind);

// A cold blocking load of the texture bundle through the facade (file lookup, bundle open,
// PNG decode); the unloading between iterations is not timed. Beside BM_LibpngDecode.
void BM_FacadeTextureBundleLoad(benchmark::State& state) {
    TheFacade();
    for (auto _ : state) {
        auto texture = Orv::AssetsUtils::LoadTexture2D("Bench/big");
        if (!texture) {
            state.SkipWithError("no texture");
            break;
        }
        benchmark::DoNotOptimize(texture->GetRawTextureData().data());
        state.PauseTiming();
        texture.reset();
        Orv::AssetsUtils::UnloadAll();
        Orv::AssetsUtils::InitManifest();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FacadeTextureBundleLoad)->Unit(benchmark::kMillisecond);

void BM_FacadeInstantiate50(benchmark::State& state) {
    TheFacade();
    auto tmpl = Orv::AssetsUtils::Load("Bench/Fifty");
    for (auto _ : state) {
        auto copy = Orv::AssetsUtils::NewGameObject(tmpl, false);
        benchmark::DoNotOptimize(copy.get());
        Orv::AssetsUtils::DestroyImmediate(copy, false);
        ReleaseReferences(copy);
    }
    state.counters["objects"] = CountObjects(*tmpl);
}
BENCHMARK(BM_FacadeInstantiate50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
