// Extraction beside libzip alone, in one binary on the same archives: Unzip.AsynUnzip of 1,000
// small files (1 to 4 KiB in 20 folders) and of one 64 MiB file, to the finish report on the
// main thread, beside a bare libzip loop that writes the same files with stdio; the step mode's
// UnZipSync on the calling thread shows the extraction without the worker and its reports.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "FrameDriver.h"
#include "TempDir.h"
#include "ZipFixture.h"
#include "app/Runloop.h"
#include "engine/Application.h"
#include "update/Unzip.h"

namespace {

namespace fs = std::filesystem;

// Text of a few letters: deflate works on it, as on real content.
std::string SomeText(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out(n, ' ');
    for (auto& c : out) c = static_cast<char>('a' + rng() % 16);
    return out;
}

struct Archives {
    testsupport::TempDir tmp;
    std::unique_ptr<testsupport::FrameDriver> driver;
    Archives() {
        engine::Application::SetPersistentDataPath((tmp / "data").string());
        driver = std::make_unique<testsupport::FrameDriver>();
        Orv::Runloop::Instance();
        std::vector<testsupport::ZipEntry> small;
        std::mt19937 rng(3);
        for (int i = 0; i < 1000; ++i)
            small.push_back({"d" + std::to_string(i % 20) + "/f" + std::to_string(i) + ".bin",
                             SomeText(1024 + rng() % 3072, static_cast<unsigned>(i))});
        testsupport::WriteZip(tmp / "small.zip", small);
        testsupport::WriteZip(tmp / "big.zip", {{"big.bin", SomeText(std::size_t(64) << 20, 7)}});
    }
    std::string Zip(const std::string& name) const { return (tmp / (name + ".zip")).string(); }
    std::string Dest(const std::string& name) const { return (tmp / ("out-" + name)).string(); }
};

Archives& TheArchives() {
    static Archives a;
    return a;
}

void AsynUnzip(const std::string& zipPath, const std::string& dest) {
    auto u = Orv::Unzip::Create(zipPath, dest);
    if (!u->Open()) throw std::runtime_error("Unzip.Open failed");
    bool finished = false;
    Orv::ErrorPtr failure;
    u->OnUnzipFinishCallback = Orv::Unzip::OnUnzipFinish::FromFunction([&](auto, Orv::ErrorPtr error) {
        failure = std::move(error);
        finished = true;
    });
    u->AsynUnzip();
    // Frames as fast as they come, giving the worker its core between them.
    while (!finished) {
        TheArchives().driver->Step();
        std::this_thread::yield();
    }
    if (failure) throw std::runtime_error("extraction failed: " + failure->Description().value_or(""));
}

// The step mode on the calling thread: the extraction itself, without the worker and reports.
void StepUnzip(const std::string& zipPath, const std::string& dest) {
    auto u = Orv::Unzip::Create(zipPath, dest);
    if (!u->Open()) throw std::runtime_error("Unzip.Open failed");
    u->UnZipSync();
    if (u->GetError()) throw std::runtime_error("extraction failed: " + u->GetError()->Description().value_or(""));
}

// libzip alone: every entry read in 8 KiB chunks and written with stdio, each folder made once.
void BareLibzip(const std::string& zipPath, const std::string& dest) {
    int code = 0;
    zip_t* za = zip_open(zipPath.c_str(), ZIP_RDONLY, &code);
    if (!za) throw std::runtime_error("zip_open failed");
    std::set<std::string> made;
    std::vector<char> buffer(8192);
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0) throw std::runtime_error("stat");
        const std::string name = st.name;
        const fs::path target = fs::path(dest) / name;
        const std::string folder = name.back() == '/' ? name : target.parent_path().string();
        if (made.insert(folder).second) fs::create_directories(name.back() == '/' ? target : target.parent_path());
        if (name.back() == '/') continue;
        zip_file_t* in = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
        FILE* out = std::fopen(target.c_str(), "wb");
        if (!in || !out) throw std::runtime_error("open " + name);
        zip_int64_t got = 0;
        while ((got = zip_fread(in, buffer.data(), buffer.size())) > 0) std::fwrite(buffer.data(), 1, static_cast<std::size_t>(got), out);
        std::fclose(out);
        zip_fclose(in);
    }
    zip_discard(za);
}

// Each iteration extracts into a fresh destination; removing the previous one is not timed.
template <class Extract>
void ExtractLoop(benchmark::State& state, const std::string& name, Extract extract) {
    Archives& a = TheArchives();
    const std::string zipPath = a.Zip(name), dest = a.Dest(name);
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dest);
        fs::create_directories(dest);
        state.ResumeTiming();
        extract(zipPath, dest);
    }
    std::size_t bytes = 0;
    for (const auto& e : fs::recursive_directory_iterator(dest))
        if (e.is_regular_file()) bytes += e.file_size();
    fs::remove_all(dest);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_Unzip_AsynUnzip_SmallFiles(benchmark::State& state) { ExtractLoop(state, "small", AsynUnzip); }
BENCHMARK(BM_Unzip_AsynUnzip_SmallFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Unzip_UnZipSync_SmallFiles(benchmark::State& state) { ExtractLoop(state, "small", StepUnzip); }
BENCHMARK(BM_Unzip_UnZipSync_SmallFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Baseline_libzip_SmallFiles(benchmark::State& state) { ExtractLoop(state, "small", BareLibzip); }
BENCHMARK(BM_Baseline_libzip_SmallFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Unzip_AsynUnzip_BigFile(benchmark::State& state) { ExtractLoop(state, "big", AsynUnzip); }
BENCHMARK(BM_Unzip_AsynUnzip_BigFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Baseline_libzip_BigFile(benchmark::State& state) { ExtractLoop(state, "big", BareLibzip); }
BENCHMARK(BM_Baseline_libzip_BigFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
