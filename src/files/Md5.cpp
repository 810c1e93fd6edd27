/*
 * Computes MD5 digests with OpenSSL's EVP interface and returns them as lower-case hex text. Gen,
 * BufferGen and FileGen share one path: NewContext starts a digest, Feed adds bytes, and Finish
 * ends it and formats the result. Each call owns its context, so calls share no digest state.
 * FileGen first resolves its path through the shared FileUtils.
 */
#include "files/Md5.h"

#include <openssl/evp.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "files/FileUtils.h"

namespace Orv {
namespace {

// Lets Ctx release the context on the throwing paths as well.
struct CtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_MD_CTX, CtxFree>;

Ctx NewContext() {
    Ctx ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1)
        throw std::runtime_error("Md5: the digest could not be started");
    return ctx;
}

void Feed(EVP_MD_CTX* ctx, const void* data, std::size_t size) {
    // Empty input is skipped because its data pointer may be null; Finish still yields the digest
    // of zero bytes.
    if (size != 0 && EVP_DigestUpdate(ctx, data, size) != 1) throw std::runtime_error("Md5: the digest failed");
}

std::string Finish(EVP_MD_CTX* ctx) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(ctx, digest.data(), &len) != 1) throw std::runtime_error("Md5: the digest failed");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(len * 2);
    for (unsigned int i = 0; i < len; ++i) {
        // High half first: byte 0x4F becomes "4f", so 16 digest bytes give 32 characters.
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0xF]);
    }
    return out;
}

}  // namespace

std::string Md5::Gen(const std::string& converString) {
    auto ctx = NewContext();
    Feed(ctx.get(), converString.data(), converString.size());
    return Finish(ctx.get());
}

std::string Md5::BufferGen(std::span<const uint8_t> data) {
    auto ctx = NewContext();
    Feed(ctx.get(), data.data(), data.size());
    return Finish(ctx.get());
}

std::string Md5::FileGen(const std::string& filePath) {
    const std::string fullPath = FileUtils::Instance()->FullPathForFilename(filePath);
    if (fullPath.empty()) return "";
    // A package entry resolves to a path inside the archive, which is no plain file.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fullPath, ec))
        throw std::runtime_error("Md5.FileGen: " + fullPath + " is not a plain file");
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) throw std::runtime_error("Md5.FileGen: can not open " + fullPath);
    auto ctx = NewContext();
    std::vector<char> buf(1 << 16);
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        // The last read may come up short, so only gcount() bytes count: 100000 bytes arrive as
        // 65536, then 34464.
        Feed(ctx.get(), buf.data(), static_cast<std::size_t>(in.gcount()));
    }
    // A normal end also sets the fail state; only bad() marks a real read error.
    if (in.bad()) throw std::runtime_error("Md5.FileGen: can not read " + fullPath);
    return Finish(ctx.get());
}

std::string Md5::DeleteControlChar(const std::string& converString) {
    // In UTF-8 the bytes 0 to 127 stand only for themselves, so filtering bytes filters the
    // characters 0 to 31 and 127 and leaves every other character whole.
    std::string out;
    out.reserve(converString.size());
    for (char c : converString) {
        // Where char is signed, bytes from 128 up would compare as negative and be dropped without
        // this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u >= 32 && u != 127) out.push_back(c);
    }
    return out;
}

}  // namespace Orv
