// Tile maps, each beside its baseline or its own scale: loading a 256 x 256 two-layer map stored
// as zlib and Base64 beside pugixml and zlib alone on the same document; panning a 40 x 24 window
// one column per frame over 256 x 256 and 2048 x 2048 maps (flat in the map's size, no tile made
// after the first screen); DestroyAllTile with 1,000 cells set up; IsObjectGrid on a hit and on
// a miss with 500 objects; merging the tiles' collision shapes of a 64 x 64 map beside the
// clipping library's union of the same squares.
#include <benchmark/benchmark.h>

#include <polyclipping/clipper.hpp>
#include <pugixml.hpp>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "AppHarness.h"
#include "TmxFixture.h"
#include "engine/Debug.h"
#include "engine/Transform.h"
#include "files/Base64.h"
#include "files/FileUtils.h"
#include "presentation/Map.h"
#include "presentation/MapObjectScript.h"

namespace {

using namespace tmxfixture;

std::string BigMap(int n) {
    std::vector<uint32_t> ground(static_cast<std::size_t>(n) * n, 1), deco(static_cast<std::size_t>(n) * n, 0);
    for (std::size_t i = 0; i < deco.size(); i += 7) deco[i] = 2;
    return MapXml(n, n, TileSet() + Layer("Ground", n, n, Base64Data(ground, "zlib")) +
                            Layer("Deco", n, n, Base64Data(deco, "zlib")));
}

const std::string& Doc(int n) {
    static std::map<int, std::string> docs;
    auto& d = docs[n];
    if (d.empty()) d = BigMap(n);
    return d;
}

struct Quiet {
    Quiet() { engine::Debug::SetLogEnabled(false); }
} quiet;

void BM_LoadMap(benchmark::State& state) {
    const auto text = Text(Doc(256));
    Loaders loaders;
    auto parent = engine::GameObject::Create("Root");
    for (auto _ : state) {
        auto map = Tessmap::Map::New(text, "Map/Town/town", parent, nullptr, 0, loaders.Texture(), loaders.Sprite());
        benchmark::DoNotOptimize(map->Layers.size());
        engine::Object::DestroyImmediate(map->MapObject);
    }
}
BENCHMARK(BM_LoadMap)->Unit(benchmark::kMillisecond);

// The baseline: the same document parsed and both layers decoded and inflated, nothing else.
void BM_LoadMapBaseline_PugixmlAndZlib(benchmark::State& state) {
    const auto& xml = Doc(256);
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(xml.data(), xml.size());
        std::size_t total = 0;
        for (auto layer : doc.child("map").children("layer")) {
            auto bytes = Orv::Base64Decode(layer.child("data").text().get());
            std::vector<uint8_t> out(256 * 256 * 4);
            uLongf len = static_cast<uLongf>(out.size());
            uncompress(out.data(), &len, bytes->data(), static_cast<uLong>(bytes->size()));
            std::vector<uint32_t> cells(len / 4);
            std::memcpy(cells.data(), out.data(), cells.size() * 4);
            total += cells.size();
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_LoadMapBaseline_PugixmlAndZlib)->Unit(benchmark::kMillisecond);

// One frame: the column entering the window is set up, the one leaving it released.
void BM_PanWindow(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Tessmap::Tile::SetCache(nullptr);
    Loaders loaders;
    auto parent = engine::GameObject::Create("Root");
    auto map = Tessmap::Map::New(Text(Doc(n)), "Map/Town/town", parent, nullptr, 0, loaders.Texture(), loaders.Sprite());
    constexpr int kW = 40, kH = 24;
    for (int x = 0; x < kW; ++x)
        for (int y = 0; y < kH; ++y) map->SetupTile(x, y);
    const std::size_t firstScreen = map->GetTileLayer("Ground")->Tiles->Count() + map->GetTileLayer("Deco")->Tiles->Count();
    int left = 0;
    for (auto _ : state) {
        if (left + kW >= n) {  // back to the start, outside the timing
            state.PauseTiming();
            for (int x = left; x < left + kW; ++x)
                for (int y = 0; y < kH; ++y) map->DestroyTile(x, y);
            left = 0;
            for (int x = 0; x < kW; ++x)
                for (int y = 0; y < kH; ++y) map->SetupTile(x, y);
            state.ResumeTiming();
        }
        for (int y = 0; y < kH; ++y) map->DestroyTile(left, y);
        for (int y = 0; y < kH; ++y) map->SetupTile(left + kW, y);
        ++left;
    }
    const std::size_t made = map->GetTileLayer("Ground")->Tiles->Count() + map->GetTileLayer("Deco")->Tiles->Count() +
                             Tessmap::Tile::Cache()->size();
    state.counters["firstScreen"] = static_cast<double>(firstScreen);
    state.counters["tilesMade"] = static_cast<double>(made);
    engine::Object::DestroyImmediate(parent);
}
BENCHMARK(BM_PanWindow)->Arg(256)->Arg(2048)->Unit(benchmark::kMicrosecond);

void BM_DestroyAllTile(benchmark::State& state) {
    Tessmap::Tile::SetCache(nullptr);
    Loaders loaders;
    auto parent = engine::GameObject::Create("Root");
    auto map = Tessmap::Map::New(Text(Doc(256)), "Map/Town/town", parent, nullptr, 0, loaders.Texture(), loaders.Sprite());
    auto ground = map->GetTileLayer("Ground");
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 1000; ++i) ground->SetupTile((i * 37) % 256, (i * 91) % 256);
        state.ResumeTiming();
        map->DestroyAllTile();
    }
    engine::Object::DestroyImmediate(parent);
}
BENCHMARK(BM_DestroyAllTile)->Unit(benchmark::kMicrosecond);

// 500 objects along the map; each query runs uncached (the caches are emptied by parsing the
// other of two equal files, outside the timing).
void BM_IsObjectGrid(benchmark::State& state) {
    const bool hit = state.range(0) != 0;
    testsupport::AppHarness harness({}, false);
    const auto dir = std::filesystem::path(harness.Writable()) / "maps";
    std::filesystem::create_directories(dir);
    Orv::FileUtils::Instance()->AddSearchPath(dir.string() + "/", true);
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < 500; ++i)
        list.push_back({{"on", "o"}, {"tn", "o"}, {"lp", "(" + std::to_string(i % 50) + ".0, " + std::to_string(-(i / 50) - 20) + ".0, 0.0)"},
                        {"lr", "(0.0, 0.0, 0.0)"}, {"ls", "(0.5, 0.5, 1.0)"}, {"so", 0}, {"af", true}, {"mi", i}});
    const std::string text = nlohmann::json{{"mapObjects", list}}.dump();
    std::ofstream(dir / "a.json") << text;
    std::ofstream(dir / "b.json") << text;
    auto root = engine::GameObject::Create("TiledMap");
    auto map = std::make_shared<Tessmap::Map>();
    map->Width = map->Height = 100;
    root->AddComponent<Orv::TiledMapComponent>()->tiledMap = map;
    auto layer = engine::GameObject::Create("Objects");
    layer->transform()->SetParent(root->transform(), false);
    auto texture = std::make_shared<engine::Texture2D>(64, 64);
    auto mos = layer->AddComponent<Orv::MapObjectScript>();
    mos->objectLayer = layer->transform();
    mos->addSprite = engine::Sprite::Create(texture, {0, 0, 64, 64}, {0.5f, 0.5f}, 64);
    mos->Parse(std::string("a.json"));
    for (int i = 0; i < 500; ++i) mos->SetupObject(i);
    // The last object placed is at (49, -29): a cell whose centre it covers, found last.
    int cx = 0, cy = 0;
    if (hit) {
        for (int x = 0; x < 100 && !cx; ++x)
            for (int y = 0; y < 100; ++y)
                if (mos->IsObjectGrid(x, y) && 0.5 * x + 50 - 0.5 * y - 0.5 > 48.6) {
                    cx = x;
                    cy = y;
                    break;
                }
    }
    bool flip = false;
    for (auto _ : state) {
        state.PauseTiming();
        mos->Parse(std::string(flip ? "a.json" : "b.json"));
        flip = !flip;
        state.ResumeTiming();
        benchmark::DoNotOptimize(mos->IsObjectGrid(hit ? cx : 0, hit ? cy : 0));
    }
    engine::Object::DestroyImmediate(root);
}
BENCHMARK(BM_IsObjectGrid)->Arg(1)->Arg(0)->ArgNames({"hit"})->Unit(benchmark::kMicrosecond);

// A 64 x 64 orthogonal map whose every other cell holds a tile with a full-cell collision box
// (a checkerboard: every square touches its neighbours at corners only).
std::string CollisionMap(int n) {
    std::vector<uint32_t> cells(static_cast<std::size_t>(n) * n, 0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) cells[static_cast<std::size_t>(y) * n + x] = (x + y) % 2 == 0 ? 1 : 0;
    return MapXml(n, n,
                  "<tileset firstgid=\"1\" name=\"walls\" tilewidth=\"32\" tileheight=\"32\"><tile id=\"0\">"
                  "<image width=\"32\" height=\"32\" source=\"wall_tiles/wall.png\"/><objectgroup><object id=\"1\" "
                  "x=\"0\" y=\"0\" width=\"32\" height=\"32\"/></objectgroup></tile></tileset>" +
                      Layer("Walls", n, n, CsvData(cells)),
                  "orthogonal", 32, 32);
}

void BM_GenerateTileCollisions(benchmark::State& state) {
    Loaders loaders;
    auto parent = engine::GameObject::Create("Root");
    auto map = Tessmap::Map::New(Text(CollisionMap(64)), "Map/Town/town", parent, nullptr, 0, loaders.Texture(),
                                 loaders.Sprite());
    for (auto _ : state) {
        auto made = map->GenerateTileCollisions();
        benchmark::DoNotOptimize(made.size());
        for (auto& go : made) engine::Object::DestroyImmediate(go);
    }
    engine::Object::DestroyImmediate(map->MapObject);
}
BENCHMARK(BM_GenerateTileCollisions)->Unit(benchmark::kMillisecond);

// The baseline: the same squares, in the same integer units, united by the clipping library alone.
void BM_GenerateTileCollisionsBaseline_ClipperUnion(benchmark::State& state) {
    const int n = 64;
    const ClipperLib::cInt s = 3200;  // one cell, a hundredth of a pixel per unit
    ClipperLib::Paths squares;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if ((x + y) % 2 == 0)
                squares.push_back({{x * s, -y * s}, {x * s + s, -y * s}, {x * s + s, -y * s - s}, {x * s, -y * s - s}});
    for (auto _ : state) {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(squares, ClipperLib::ptSubject, true);
        ClipperLib::Paths out;
        clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_GenerateTileCollisionsBaseline_ClipperUnion)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
