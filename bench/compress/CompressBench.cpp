// The compression and crypto helpers beside their bare libraries: GzipUtils.Decompress of
// 16 MiB against a plain zlib inflate loop into a ready buffer, and AES-128-ECB of 1 MiB each
// way against EVP alone.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "ScriptLikeText.h"
#include "server/AESEncrypt.h"
#include "update/GzipUtils.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr std::size_t kGzipPayload = std::size_t(16) << 20;
constexpr std::size_t kAesPayload = std::size_t(1) << 20;
// AES-128 takes a 16-byte key, and EvpBaseline passes only the pointer, so a shorter string would
// be read past its end.
const std::string kKey = "bench-key-16byte";

Bytes Payload(std::size_t size) { return testsupport::ScriptLikeText(size); }

// Compressed on the first call and kept, so both decompression benchmarks read the same gzip bytes
// and neither times the compression.
const Bytes& Gzipped() {
    static const Bytes data = Orv::GzipUtils::Compress(Payload(kGzipPayload));
    return data;
}

void BM_GzipUtils_Decompress_16MiB(benchmark::State& state) {
    const Bytes& in = Gzipped();
    for (auto _ : state) {
        // A new vector comes back in each iteration, so its allocation is part of this figure,
        // while the zlib baseline reuses one buffer.
        Bytes out = Orv::GzipUtils::Decompress(in);
        if (out.size() != kGzipPayload) state.SkipWithError("wrong size");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kGzipPayload));
}
BENCHMARK(BM_GzipUtils_Decompress_16MiB)->Unit(benchmark::kMillisecond);

void BM_Baseline_zlib_inflate_16MiB(benchmark::State& state) {
    const Bytes& in = Gzipped();
    Bytes out(kGzipPayload);
    z_stream z{};
    // Adding 16 to the window bits tells zlib to expect a gzip header and trailer instead of the
    // zlib wrapper.
    inflateInit2(&z, 16 + MAX_WBITS);
    for (auto _ : state) {
        // A reset keeps the allocated state and sets total_out back to zero, so the size check
        // below counts this iteration alone.
        inflateReset(&z);
        z.next_in = const_cast<Bytef*>(in.data());
        z.avail_in = static_cast<uInt>(in.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        int rc;
        // Z_OK means there is more to do. The loop ends on Z_STREAM_END or on an error, and the
        // check after it tells them apart.
        while ((rc = inflate(&z, Z_NO_FLUSH)) == Z_OK) {
        }
        if (rc != Z_STREAM_END || z.total_out != kGzipPayload) state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    inflateEnd(&z);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kGzipPayload));
}
BENCHMARK(BM_Baseline_zlib_inflate_16MiB)->Unit(benchmark::kMillisecond);

void BM_AESEncrypt_Encrypt_1MiB(benchmark::State& state) {
    const Bytes plain = Payload(kAesPayload);
    for (auto _ : state) {
        Bytes out = AESEncrypt::Encrypt(plain, kKey);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kAesPayload));
}
BENCHMARK(BM_AESEncrypt_Encrypt_1MiB)->Unit(benchmark::kMicrosecond);

void BM_AESEncrypt_Decrypt_1MiB(benchmark::State& state) {
    // The ciphertext is prepared before the loop, so only decryption is timed.
    const Bytes cipher = AESEncrypt::Encrypt(Payload(kAesPayload), kKey);
    for (auto _ : state) {
        Bytes out = AESEncrypt::Decrypt(cipher, kKey);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kAesPayload));
}
BENCHMARK(BM_AESEncrypt_Decrypt_1MiB)->Unit(benchmark::kMicrosecond);

// EVP alone: one context set up per run, the output buffer ready beforehand.
void EvpBaseline(benchmark::State& state, bool encrypt) {
    const Bytes plain = Payload(kAesPayload);
    // For decryption the input comes from AESEncrypt under the same key, so the baseline works on
    // the same ciphertext as the helper.
    const Bytes input = encrypt ? plain : AESEncrypt::Encrypt(plain, kKey);
    // The payload is a whole number of blocks, so EVP's default padding adds a full one: 1,048,576
    // bytes become 1,048,592.
    Bytes out(input.size() + 16);
    const EVP_CIPHER* cipher = EVP_aes_128_ecb();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int n1 = 0, n2 = 0;
        // Initialising inside the loop makes each iteration pay for the key setup. The IV is null
        // because ECB uses none.
        EVP_CipherInit_ex2(ctx, cipher, reinterpret_cast<const unsigned char*>(kKey.data()), nullptr, encrypt ? 1 : 0, nullptr);
        EVP_CipherUpdate(ctx, out.data(), &n1, input.data(), static_cast<int>(input.size()));
        // The final call writes after the n1 bytes already produced: the padding block when
        // encrypting, or the held-back last block when decrypting, where bad padding makes it
        // fail.
        if (EVP_CipherFinal_ex(ctx, out.data() + n1, &n2) != 1) state.SkipWithError("cipher failed");
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(ctx);
    // The rate counts plaintext bytes in both directions, leaving out the padding.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kAesPayload));
}
void BM_Baseline_EVP_AES128ECB_Encrypt_1MiB(benchmark::State& state) { EvpBaseline(state, true); }
void BM_Baseline_EVP_AES128ECB_Decrypt_1MiB(benchmark::State& state) { EvpBaseline(state, false); }
BENCHMARK(BM_Baseline_EVP_AES128ECB_Encrypt_1MiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Baseline_EVP_AES128ECB_Decrypt_1MiB)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
