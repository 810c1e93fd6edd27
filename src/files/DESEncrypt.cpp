/*
 * Runs DES over byte ranges through OpenSSL's EVP calls and builds the tolerant byte and text
 * forms on top. Every operation ends in Run, which answers nullopt when anything fails. ByteForm
 * turns that nullopt into the caller's own input, and the text forms add Base64 around the byte
 * forms. The cipher made by the first call to Cipher is the one piece of shared state, so the
 * operations need no set-up call and no particular order.
 */
#include "DESEncrypt.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <mutex>

#include "Base64.h"
#include "TextEncoding.h"
#include "engine/Debug.h"

const std::string DESEncrypt::iv = "1234567812345678";

namespace {

constexpr std::size_t kKeySize = 8;
constexpr std::size_t kBlockSize = 8;
// EVP takes int lengths; longer inputs go through in pieces of this size.
constexpr std::size_t kMaxUpdate = std::size_t(1) << 30;

// The library context with the legacy and default providers and the fetched cipher. Made
// once and kept for the life of the process, since workers may decode during exit.
struct DesCipher {
    OSSL_LIB_CTX* ctx = nullptr;
    EVP_CIPHER* cipher = nullptr;
};

// The local static is initialised once even when several threads arrive together. A failure is
// kept as well: later calls get the same null cipher and the error is logged a single time.
const DesCipher& Cipher() {
    static const DesCipher* s = [] {
        auto* d = new DesCipher();
        d->ctx = OSSL_LIB_CTX_new();
        // The default provider is named explicitly because loading any provider by hand turns off
        // OpenSSL's automatic fallback to it in that context.
        if (d->ctx && OSSL_PROVIDER_load(d->ctx, "legacy") && OSSL_PROVIDER_load(d->ctx, "default"))
            d->cipher = EVP_CIPHER_fetch(d->ctx, "DES-ECB", nullptr);
        if (!d->cipher)
            engine::Debug::LogError("DESEncrypt: DES is unavailable (the OpenSSL legacy provider could not be loaded)");
        return d;
    }();
    return *s;
}

// The DES key: the UTF-8 bytes of the key's first 8 characters, which must be 8 bytes, so
// the first 8 characters must be ASCII.
bool KeyBytes(const std::string& key, unsigned char out[kKeySize]) {
    // Bytes after the eighth are ignored, so "12345678" and "12345678abc" are the same key.
    if (key.size() < kKeySize) return false;
    for (std::size_t i = 0; i < kKeySize; ++i) {
        const auto c = static_cast<unsigned char>(key[i]);
        if (c >= 0x80) return false;
        out[i] = c;
    }
    return true;
}

struct CtxDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

std::optional<DESEncrypt::Bytes> Run(std::span<const uint8_t> data, const std::string& key, bool encrypt) {
    const DesCipher& des = Cipher();
    unsigned char k[kKeySize];
    if (!des.cipher || !KeyBytes(key, k)) return std::nullopt;
    // Padded ciphertext is a whole number of blocks, so 12 bytes are refused here. Empty input
    // passes this test but fails in the final step, which finds no padded block.
    if (!encrypt && data.size() % kBlockSize != 0) return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return std::nullopt;
    const auto* ivBytes = reinterpret_cast<const unsigned char*>(DESEncrypt::iv.data());
    if (EVP_CipherInit_ex2(ctx.get(), des.cipher, k, ivBytes, encrypt ? 1 : 0, nullptr) != 1) return std::nullopt;
    // Padding adds 1 to 8 bytes, so one extra block is always enough room: 5 bytes encrypt to 8,
    // and 8 bytes encrypt to 16.
    DESEncrypt::Bytes out(data.size() + kBlockSize);
    std::size_t written = 0;
    for (std::size_t pos = 0; pos < data.size();) {
        // The context carries an unfinished block from one piece to the next, so the split does
        // not show in the output.
        const std::size_t piece = std::min(kMaxUpdate, data.size() - pos);
        int n = 0;
        if (EVP_CipherUpdate(ctx.get(), out.data() + written, &n, data.data() + pos, static_cast<int>(piece)) != 1)
            return std::nullopt;
        written += static_cast<std::size_t>(n);
        pos += piece;
    }
    int n = 0;
    // Encrypting writes the padded last block here; decrypting checks the padding and strips it. A
    // wrong key is usually noticed only at this point, as bad padding.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &n) != 1) return std::nullopt;
    out.resize(written + static_cast<std::size_t>(n));
    return out;
}

DESEncrypt::BytesPtr ByteForm(const DESEncrypt::BytesPtr& input, const std::string& key, int offset, bool encrypt) {
    // An offset equal to the size is accepted and means an empty tail: encrypting it gives one
    // block of padding, decrypting it fails.
    if (!input || offset < 0 || static_cast<std::size_t>(offset) > input->size()) return input;
    auto result = Run(std::span<const uint8_t>(*input).subspan(static_cast<std::size_t>(offset)), key, encrypt);
    // The same pointer comes back, not a copy, so a caller can recognise a failure by comparing
    // pointers.
    if (!result) return input;
    return std::make_shared<DESEncrypt::Bytes>(std::move(*result));
}

}  // namespace

bool DESEncrypt::IsAvailable() { return Cipher().cipher != nullptr; }

std::optional<DESEncrypt::Bytes> DESEncrypt::TryEncrypt(std::span<const uint8_t> data, const std::string& key) {
    return Run(data, key, true);
}

std::optional<DESEncrypt::Bytes> DESEncrypt::TryDecrypt(std::span<const uint8_t> data, const std::string& key) {
    return Run(data, key, false);
}

DESEncrypt::BytesPtr DESEncrypt::Encrypt(const BytesPtr& inputByteArray, const std::string& encryptKey, int offset) {
    return ByteForm(inputByteArray, encryptKey, offset, true);
}

DESEncrypt::BytesPtr DESEncrypt::Decrypt(const BytesPtr& inputByteArray, const std::string& decryptKey, int offset) {
    return ByteForm(inputByteArray, decryptKey, offset, false);
}

std::string DESEncrypt::Encrypt(const std::string& encryptString, const std::string& encryptKey) {
    if (encryptString.empty()) return encryptString;
    auto plain = std::make_shared<Bytes>(encryptString.begin(), encryptString.end());
    // The byte form hands back its input on failure, so a bad key gives the Base64 of the text.
    return Orv::Base64Encode(*Encrypt(plain, encryptKey, 0));
}

std::string DESEncrypt::Decrypt(const std::string& decryptString, const std::string& decryptKey) {
    if (decryptString.empty()) return decryptString;
    auto decoded = Orv::Base64Decode(decryptString);
    if (!decoded) return decryptString;
    // The byte form never returns null for this non-null input. With an unusable key it hands back
    // the decoded bytes, so text that Encrypt merely turned into Base64 under that key comes back
    // as it was.
    auto bytes = Decrypt(std::make_shared<Bytes>(std::move(*decoded)), decryptKey, 0);
    if (!Orv::text::IsValidUtf8(*bytes)) return decryptString;
    return std::string(bytes->begin(), bytes->end());
}
