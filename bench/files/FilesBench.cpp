// File access beside its raw baselines: a remembered lookup against a hash-map find, the
// layer decoder against LZ4 and DES alone, and a package read against libzip alone.
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <zip.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "ScriptLikeText.h"
#include "TempDir.h"
#include "ZipFixture.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "files/ApkReader.h"
#include "files/ContentKey.h"
#include "files/DESEncrypt.h"
#include "files/FileUtils.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr std::size_t kPayload = std::size_t(4) << 20;
constexpr const char* kKey = "benchkey";

// The text is generated once, but each call returns a copy, so the benchmarks call this before
// their timed loops.
Bytes Payload() {
    static const Bytes data = testsupport::ScriptLikeText(kPayload);
    return data;
}

Bytes Lz4Block(const Bytes& in) {
    // LZ4_compressBound gives the worst-case size, so the compressor cannot run out of room even
    // on data that does not shrink; the buffer is then cut to the bytes written.
    Bytes out(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(in.size()))));
    const int n = LZ4_compress_default(reinterpret_cast<const char*>(in.data()), reinterpret_cast<char*>(out.data()),
                                       static_cast<int>(in.size()), static_cast<int>(out.size()));
    out.resize(static_cast<std::size_t>(n));
    // The result is a bare block with no stored length, so a decoder has to find the output size
    // some other way.
    return out;
}

// Puts the marker bytes directly before the body. The LZ4 and DES benchmarks use the same three
// byte values in a different order, so the order must be kept.
Bytes Marked(std::initializer_list<uint8_t> marker, const Bytes& body) {
    Bytes out(marker);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A package with a 4 MiB entry and a few hundred small ones, and FileUtils over it.
struct Package {
    testsupport::TempDir tmp;
    Package() {
        engine::Debug::SetConsoleEcho(false);
        engine::Application::SetPersistentDataPath((tmp.path() / "data").string());
        engine::Application::SetPackage((tmp.path() / "game.apk").string(), "assets/");
        std::vector<testsupport::ZipEntry> entries;
        const Bytes payload = Payload();
        entries.push_back({"assets/big.bin", std::string(payload.begin(), payload.end())});
        // These give the lookup benchmarks 500 names, file0 to file499; BaselineMap builds its
        // keys by the same pattern, and the two must stay in step.
        for (int i = 0; i < 500; ++i) entries.push_back({"assets/Lang/file" + std::to_string(i) + ".json", "{}"});
        testsupport::WriteZip(tmp.path() / "game.apk", entries);
    }
};

// The first call writes the package and sets the application paths; later calls return the same
// object. Benchmarks that need the package call this first, even where they ignore the result.
Package& ThePackage() {
    static Package p;
    return p;
}

void BM_FullPathForFilename_Cached(benchmark::State& state) {
    ThePackage();
    auto files = Orv::FileUtils::Instance();
    // Every name is looked up once before timing, so the timed call repeats a lookup already made,
    // with as many names behind it as the baseline map holds.
    for (int i = 0; i < 500; ++i) files->FullPathForFilename("Lang/file" + std::to_string(i) + ".json");
    const std::string path = "Lang/file250.json";
    for (auto _ : state) benchmark::DoNotOptimize(files->FullPathForFilename(path));
}
BENCHMARK(BM_FullPathForFilename_Cached);

std::unordered_map<std::string, std::string> BaselineMap() {
    std::unordered_map<std::string, std::string> map;
    for (int i = 0; i < 500; ++i) {
        const std::string key = "Lang/file" + std::to_string(i) + ".json";
        map.emplace(key, engine::Application::streamingAssetsPath() + "/" + key);
    }
    return map;
}

void BM_Baseline_HashMapFind(benchmark::State& state) {
    ThePackage();
    const auto map = BaselineMap();
    const std::string key = "Lang/file250.json";
    // Only an iterator is produced and no string is copied, which makes this the lower of the two
    // map baselines.
    for (auto _ : state) benchmark::DoNotOptimize(map.find(key));
}
BENCHMARK(BM_Baseline_HashMapFind);

// The same find, handing the found path back as a new string, as any lookup API must.
void BM_Baseline_HashMapFindAndCopy(benchmark::State& state) {
    ThePackage();
    const auto map = BaselineMap();
    const std::string key = "Lang/file250.json";
    // The iterator is dereferenced without a check, which relies on file250 being among the 500
    // keys.
    for (auto _ : state) benchmark::DoNotOptimize(std::string(map.find(key)->second));
}
BENCHMARK(BM_Baseline_HashMapFindAndCopy);

void BM_GetVaildData_Lz4(benchmark::State& state) {
    const Bytes layered = Marked({0xBB, 0xBF, 0xEF}, Lz4Block(Payload()));
    for (auto _ : state) {
        auto out = Orv::FileUtils::GetVaildData(layered);
        // The result is tested before its size is read, so a failed decode is reported as an error
        // instead of being dereferenced.
        if (!out || out->size() != kPayload) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPayload));
}
BENCHMARK(BM_GetVaildData_Lz4)->Unit(benchmark::kMicrosecond);

void BM_Baseline_LZ4_decompress_safe(benchmark::State& state) {
    const Bytes block = Lz4Block(Payload());
    // Decoding needs room for the full 4 MiB, so this capacity holds only while the text
    // compresses by no more than 4 to 1. A block under 1 MiB would leave the buffer too small, and
    // the size check below would report an error.
    Bytes out(block.size() * 4);
    for (auto _ : state) {
        const int n = LZ4_decompress_safe(reinterpret_cast<const char*>(block.data()), reinterpret_cast<char*>(out.data()),
                                          static_cast<int>(block.size()), static_cast<int>(out.size()));
        // LZ4 returns the number of bytes written, or a negative number on failure, so one
        // comparison covers both a short and a failed decode.
        if (n != static_cast<int>(kPayload)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPayload));
}
BENCHMARK(BM_Baseline_LZ4_decompress_safe)->Unit(benchmark::kMicrosecond);

void BM_GetVaildData_Des(benchmark::State& state) {
    // GetVaildData takes no key argument, so the key is set here before the first decode, and it
    // must be the one the payload is encrypted with below.
    Orv::ContentKey::Set(kKey);
    const Bytes layered = Marked({0xBF, 0xBB, 0xEF}, *DESEncrypt::TryEncrypt(Payload(), kKey));
    for (auto _ : state) {
        auto out = Orv::FileUtils::GetVaildData(layered);
        if (!out || out->size() != kPayload) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPayload));
}
BENCHMARK(BM_GetVaildData_Des)->Unit(benchmark::kMillisecond);

void BM_Baseline_OpenSSL_DES_ECB(benchmark::State& state) {
    OSSL_LIB_CTX* ctx = OSSL_LIB_CTX_new();
    // OpenSSL 3 keeps DES in its legacy provider, which is not loaded by default. Loading it into
    // a separate library context leaves the process-wide one unchanged, and the cipher must then
    // be fetched from that context.
    OSSL_PROVIDER_load(ctx, "legacy");
    OSSL_PROVIDER_load(ctx, "default");
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(ctx, "DES-ECB", nullptr);
    const Bytes cipherText = *DESEncrypt::TryEncrypt(Payload(), kKey);
    // EVP may write up to one block more than its input when decrypting with padding on, hence the
    // 8 spare bytes.
    Bytes out(cipherText.size() + 8);
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int n1 = 0, n2 = 0;
        // The key setup is repeated in each iteration, so it is part of the measured time.
        EVP_DecryptInit_ex2(c, cipher, reinterpret_cast<const unsigned char*>(kKey), nullptr, nullptr);
        EVP_DecryptUpdate(c, out.data(), &n1, cipherText.data(), static_cast<int>(cipherText.size()));
        // The last block is held back until this call, which checks its padding and writes what
        // remains after the first n1 bytes.
        if (EVP_DecryptFinal_ex(c, out.data() + n1, &n2) != 1) state.SkipWithError("decrypt failed");
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(c);
    EVP_CIPHER_free(cipher);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPayload));
}
BENCHMARK(BM_Baseline_OpenSSL_DES_ECB)->Unit(benchmark::kMillisecond);

void BM_ApkReader_ReadAll(benchmark::State& state) {
    ThePackage();
    auto reader = Orv::ApkReader::Instance();
    for (auto _ : state) {
        // The name goes without the "assets/" prefix that was given to SetPackage; the libzip
        // baseline asks for the same entry by its full name.
        auto data = reader->ReadAll("big.bin");
        if (!data || data->size() != kPayload) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(data);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPayload));
}
BENCHMARK(BM_ApkReader_ReadAll)->Unit(benchmark::kMillisecond);

void BM_Baseline_libzip_fread(benchmark::State& state) {
    ThePackage();
    int code = 0;
    // The archive is opened and the entry located once, before the loop, so the timing covers only
    // opening, reading and closing the entry.
    zip_t* za = zip_open(engine::Application::packagePath().c_str(), ZIP_RDONLY, &code);
    const zip_int64_t index = zip_name_locate(za, "assets/big.bin", 0);
    Bytes out(kPayload);
    for (auto _ : state) {
        zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(index), 0);
        // A single call asks for the whole entry, so anything but the full 4 MiB, including the -1
        // of a failed read, counts as an error.
        if (zip_fread(f, out.data(), out.size()) != static_cast<zip_int64_t>(kPayload)) state.SkipWithError("read failed");
        zip_fclose(f);
        benchmark::DoNotOptimize(out.data());
    }
    // Discarding closes the archive without writing anything back, which is enough for one opened
    // read-only.
    zip_discard(za);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPayload));
}
BENCHMARK(BM_Baseline_libzip_fread)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
