// The content-layer decoder of FileUtils. Kept apart from the rest of FileUtils so that it
// depends on LZ4 and DES only (the fuzz target builds it alone).
#include <lz4.h>

#include <algorithm>
#include <climits>
#include <mutex>

#include "ContentKey.h"
#include "DESEncrypt.h"
#include "FileUtils.h"
#include "engine/Debug.h"

namespace Orv {

namespace {

constexpr std::array<uint8_t, 3> kBom{0xEF, 0xBB, 0xBF};
constexpr std::size_t kMarkerSize = 3;
// An LZ4 block decodes to at most this many times its own length.
constexpr std::size_t kLz4Ratio = 4;
// Real content carries a handful of layers. The limits stop hostile data that decodes to
// itself, or grows fourfold per layer, from looping or exhausting memory.
constexpr int kMaxTurns = 64;
constexpr std::size_t kMaxDecodedSize = std::size_t(256) << 20;
constexpr std::size_t kKeptScratch = std::size_t(16) << 20;

bool StartsWith(std::span<const uint8_t> data, uint8_t a, uint8_t b, uint8_t c) {
    return data.size() >= kMarkerSize && data[0] == a && data[1] == b && data[2] == c;
}

// The decode buffer is reused per thread, so a large block does not pay for fresh pages on
// every read; only the exact result is copied out.
std::vector<uint8_t>& ScratchBuffer() {
    thread_local std::vector<uint8_t> scratch;
    return scratch;
}

std::optional<FileUtils::Bytes> DecodeLz4(std::span<const uint8_t> block) {
    if (block.empty() || block.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    const std::size_t capacity = std::min({block.size() * kLz4Ratio, kMaxDecodedSize, static_cast<std::size_t>(INT_MAX)});
    auto& scratch = ScratchBuffer();
    if (scratch.size() < capacity) scratch.resize(capacity);
    const int n = LZ4_decompress_safe(reinterpret_cast<const char*>(block.data()), reinterpret_cast<char*>(scratch.data()),
                                      static_cast<int>(block.size()), static_cast<int>(capacity));
    if (n < 0 || static_cast<std::size_t>(n) > capacity) return std::nullopt;
    FileUtils::Bytes out(scratch.begin(), scratch.begin() + n);
    // A buffer grown for an unusually large block is not kept (blocks up to 4 MiB reuse it).
    if (scratch.size() > kKeptScratch) std::vector<uint8_t>().swap(scratch);
    return out;
}

// Without a configured key every DES layer fails; say so once (the key itself is never logged).
void WarnNoKeyOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::Debug::LogWarning(std::string("the content key is not set (") + ContentKey::kEnvironmentVariable +
                                  "): DES content layers cannot be decoded");
    });
}

enum class Turn { Decoded, Done, Failed };

// One turn of the removal over borrowed bytes: the content under the outer layer goes to
// `inner`. The byte-order mark is left to the caller, which may strip it without a copy.
Turn DecodeOuterLayer(std::span<const uint8_t> data, FileUtils::Bytes& inner) {
    std::optional<FileUtils::Bytes> decoded;
    if (FileUtils::IsCompress(data)) {
        decoded = DecodeLz4(data.subspan(kMarkerSize));
    } else if (FileUtils::IsEncrypt(data)) {
        // A failed decryption would hand back the still-marked input: end the removal instead.
        const std::string key = FileUtils::ENCRYPT_KEY();
        if (key.empty()) WarnNoKeyOnce();
        decoded = DESEncrypt::TryDecrypt(data.subspan(kMarkerSize), key);
    } else {
        return Turn::Done;
    }
    if (!decoded) return Turn::Failed;
    inner = std::move(*decoded);
    return Turn::Decoded;
}

// Removes the layers of data the decoder owns, for at most `turns` turns.
std::optional<FileUtils::Bytes> RemoveLayers(FileUtils::Bytes data, int turns) {
    for (; turns > 0; --turns) {
        if (FileUtils::IsBom(data)) {
            data.erase(data.begin(), data.begin() + kMarkerSize);
            continue;
        }
        FileUtils::Bytes inner;
        switch (DecodeOuterLayer(data, inner)) {
            case Turn::Done: return data;
            case Turn::Failed: return std::nullopt;
            case Turn::Decoded: data = std::move(inner); break;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string FileUtils::ENCRYPT_KEY() { return ContentKey::Get(); }

bool FileUtils::IsCompress(std::span<const uint8_t> data) {
    // The LZ4 marker is the DES marker with its first two bytes swapped.
    return StartsWith(data, ENCRYPT_FLAG[1], ENCRYPT_FLAG[0], ENCRYPT_FLAG[2]);
}

bool FileUtils::IsEncrypt(std::span<const uint8_t> data) {
    return StartsWith(data, ENCRYPT_FLAG[0], ENCRYPT_FLAG[1], ENCRYPT_FLAG[2]);
}

bool FileUtils::IsBom(std::span<const uint8_t> data) { return StartsWith(data, kBom[0], kBom[1], kBom[2]); }

std::optional<FileUtils::Bytes> FileUtils::GetVaildData(std::span<const uint8_t> data) {
    // The first turn reads the borrowed bytes; only its result is owned.
    if (IsBom(data)) return RemoveLayers(Bytes(data.begin() + kMarkerSize, data.end()), kMaxTurns - 1);
    Bytes inner;
    switch (DecodeOuterLayer(data, inner)) {
        case Turn::Done: return Bytes(data.begin(), data.end());
        case Turn::Failed: return std::nullopt;
        case Turn::Decoded: break;
    }
    return RemoveLayers(std::move(inner), kMaxTurns - 1);
}

std::optional<FileUtils::Bytes> FileUtils::GetVaildData(const std::optional<Bytes>& data) {
    if (!data) return std::nullopt;
    return GetVaildData(std::span<const uint8_t>(*data));
}

std::optional<FileUtils::Bytes> FileUtils::GetVaildData(std::optional<Bytes>&& data) {
    if (!data) return std::nullopt;
    return RemoveLayers(std::move(*data), kMaxTurns);
}

}  // namespace Orv
