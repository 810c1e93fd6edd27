// Copy jobs and MD5 beside their baselines, in one binary on the same files: FileCoper's copy
// of a folder of 1,000 small files and of one 64 MiB file beside `cp -r` of the same tree
// (spawned from here), and Md5 of 64 MiB (in memory and from a file) beside OpenSSL's EVP
// digest alone.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "TempDir.h"
#include "ZipFixture.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "files/FileCoper.h"
#include "files/Md5.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
constexpr std::size_t kBig = std::size_t(64) << 20;
constexpr int kSmallFiles = 1000;

Bytes RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937_64 rng(seed);
    Bytes out(n);
    for (std::size_t i = 0; i < n; i += 8) {
        const uint64_t v = rng();
        for (std::size_t k = 0; k < 8 && i + k < n; ++k) out[i + k] = static_cast<uint8_t>(v >> (8 * k));
    }
    return out;
}

void WriteFile(const fs::path& p, const Bytes& b) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Two source trees in the writable folder (where FileGen reads plain files): "small" with
// 1,000 files of 1 to 4 KiB in 20 folders, "big" with one 64 MiB file.
struct Trees {
    testsupport::TempDir tmp;
    Bytes big = RandomBytes(kBig, 7);
    Trees() {
        engine::Debug::SetConsoleEcho(false);
        engine::Application::SetPersistentDataPath((tmp.path() / "data").string());
        // FileGen resolves through the file search roots, which need an installed package.
        testsupport::WriteZip(tmp / "game.apk", {{"assets/", ""}});
        engine::Application::SetPackage((tmp / "game.apk").string(), "assets/");
        std::mt19937 rng(3);
        for (int i = 0; i < kSmallFiles; ++i) {
            const auto size = 1024 + rng() % 3072;
            WriteFile(tmp / ("data/small/d" + std::to_string(i % 20) + "/f" + std::to_string(i) + ".bin"),
                      RandomBytes(size, static_cast<unsigned>(i)));
        }
        WriteFile(tmp / "data/big/big.bin", big);
    }
    std::string Source(const std::string& name) const { return (tmp / "data" / name).string(); }
    std::string Dest(const std::string& name) const { return (tmp / ("out-" + name)).string(); }
};

Trees& TheTrees() {
    static Trees t;
    return t;
}

void RunCp(const std::string& from, const std::string& to) {
    const char* argv[] = {"/bin/cp", "-r", from.c_str(), to.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/cp", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        throw std::runtime_error("posix_spawn of /bin/cp failed");
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("cp -r failed");
}

// Each iteration copies into a fresh destination; removing the previous copy is not timed.
// Timed by the wall clock, since cp's work is done in another process.
template <class Copy>
void CopyLoop(benchmark::State& state, const std::string& tree, Copy copy) {
    Trees& t = TheTrees();
    const std::string from = t.Source(tree), to = t.Dest(tree);
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(to);
        state.ResumeTiming();
        copy(from, to);
    }
    fs::remove_all(to);
    std::size_t bytes = 0;
    for (const auto& e : fs::recursive_directory_iterator(from))
        if (e.is_regular_file()) bytes += e.file_size();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void FileCoperCopy(const std::string& from, const std::string& to) {
    auto job = Orv::FileCoper::Create(from, to);
    if (!job->Open()) throw std::runtime_error("FileCoper.Open failed");
    job->SyncHandleFile();
}

void BM_FileCoper_SmallFiles(benchmark::State& state) { CopyLoop(state, "small", FileCoperCopy); }
BENCHMARK(BM_FileCoper_SmallFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Baseline_cp_r_SmallFiles(benchmark::State& state) { CopyLoop(state, "small", RunCp); }
BENCHMARK(BM_Baseline_cp_r_SmallFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FileCoper_BigFile(benchmark::State& state) { CopyLoop(state, "big", FileCoperCopy); }
BENCHMARK(BM_FileCoper_BigFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Baseline_cp_r_BigFile(benchmark::State& state) { CopyLoop(state, "big", RunCp); }
BENCHMARK(BM_Baseline_cp_r_BigFile)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string EvpMd5(const void* data, std::size_t size) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data, size, digest, &len, EVP_md5(), nullptr);
    return std::string(reinterpret_cast<char*>(digest), len);
}

void BM_Md5_BufferGen64MiB(benchmark::State& state) {
    const Bytes& big = TheTrees().big;
    for (auto _ : state) benchmark::DoNotOptimize(Orv::Md5::BufferGen(big));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * big.size()));
}
BENCHMARK(BM_Md5_BufferGen64MiB)->Unit(benchmark::kMillisecond);

void BM_Baseline_EVP_md5_64MiB(benchmark::State& state) {
    const Bytes& big = TheTrees().big;
    for (auto _ : state) benchmark::DoNotOptimize(EvpMd5(big.data(), big.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * big.size()));
}
BENCHMARK(BM_Baseline_EVP_md5_64MiB)->Unit(benchmark::kMillisecond);

void BM_Md5_FileGen64MiB(benchmark::State& state) {
    const std::string path = TheTrees().Source("big/big.bin");
    if (Orv::Md5::FileGen(path).size() != 32) throw std::runtime_error("FileGen found no file");
    for (auto _ : state) benchmark::DoNotOptimize(Orv::Md5::FileGen(path));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBig));
}
BENCHMARK(BM_Md5_FileGen64MiB)->Unit(benchmark::kMillisecond);

// The file read with read(2) into one buffer and digested with EVP.
void BM_Baseline_read_EVP_md5_64MiB(benchmark::State& state) {
    const std::string path = TheTrees().Source("big/big.bin");
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
        std::vector<unsigned char> buf(std::size_t(1) << 20);
        ssize_t n = 0;
        while ((n = ::read(fd, buf.data(), buf.size())) > 0) EVP_DigestUpdate(ctx, buf.data(), static_cast<std::size_t>(n));
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        EVP_DigestFinal_ex(ctx, digest, &len);
        EVP_MD_CTX_free(ctx);
        ::close(fd);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBig));
}
BENCHMARK(BM_Baseline_read_EVP_md5_64MiB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
