/*
 * Encrypts and decrypts with AES-ECB through OpenSSL's EVP interface. All four public forms end in
 * Run, which picks the cipher by key length, sets up a fresh context, feeds the data through in
 * pieces and leaves the padding to the final step. The text forms wrap the byte forms in Base64,
 * so that binary cipher output can travel as text. The table of fetched ciphers is the only state
 * that calls share.
 */
#include "AESEncrypt.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "files/Base64.h"

namespace {

constexpr std::size_t kBlockSize = 16;
// EVP takes int lengths; longer inputs go through in pieces of this size (a multiple of 16).
constexpr std::size_t kMaxUpdate = std::size_t(1) << 30;

// Fetched once: an implicit fetch on every call costs more than a small payload's cipher work.
const EVP_CIPHER* CipherFor(std::size_t keySize, const char* op) {
    // Filled by the first call; C++ makes concurrent first calls wait for it. A fetch that fails
    // stays null for the life of the process.
    static EVP_CIPHER* const ciphers[3] = {
        EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr),
        EVP_CIPHER_fetch(nullptr, "AES-192-ECB", nullptr),
        EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr),
    };
    if (keySize != 16 && keySize != 24 && keySize != 32)
        throw std::invalid_argument(std::string(op) + ": the key must be 16, 24 or 32 bytes of UTF-8, not " +
                                    std::to_string(keySize));
    // Sizes 16, 24 and 32 give indexes 0, 1 and 2, as in (24 - 16) / 8 = 1. The length check has
    // to come first: a shorter key would wrap the unsigned subtraction.
    const EVP_CIPHER* c = ciphers[(keySize - 16) / 8];
    if (!c) throw std::runtime_error(std::string(op) + ": OpenSSL offers no AES-ECB cipher");
    return c;
}

// Lets unique_ptr free the context on every way out of Run, the throws included.
struct CtxDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

AESEncrypt::Bytes Run(std::span<const uint8_t> data, const std::string& key, bool encrypt, const char* op) {
    const EVP_CIPHER* cipher = CipherFor(key.size(), op);
    // Even an empty plaintext encrypts to one block of padding, so cipher data has at least 16
    // bytes.
    if (!encrypt && (data.empty() || data.size() % kBlockSize != 0))
        throw std::runtime_error(std::string(op) + ": the data is not a whole number of 16-byte blocks (" +
                                 std::to_string(data.size()) + " bytes)");
    std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex2(ctx.get(), cipher, reinterpret_cast<const unsigned char*>(key.data()), nullptr,
                                   encrypt ? 1 : 0, nullptr) != 1)
        throw std::runtime_error(std::string(op) + ": the cipher could not be set up");
    // Encrypting 20 bytes gives 32, which fits the 36 reserved here. Decrypting drops at least one
    // padding byte, so the input size is enough.
    AESEncrypt::Bytes out(data.size() + (encrypt ? kBlockSize : 0));
    std::size_t written = 0;
    for (std::size_t pos = 0; pos < data.size();) {
        const std::size_t piece = std::min(kMaxUpdate, data.size() - pos);
        int n = 0;
        if (EVP_CipherUpdate(ctx.get(), out.data() + written, &n, data.data() + pos, static_cast<int>(piece)) != 1)
            throw std::runtime_error(std::string(op) + ": the cipher failed");
        // When decrypting, EVP holds back the last block for the padding check, so n can differ
        // from piece. Output advances by n, input by piece.
        written += static_cast<std::size_t>(n);
        pos += piece;
    }
    int n = 0;
    // Adds the padding block or checks and strips it. A wrong key can leave valid padding by
    // chance, so success does not prove the key right.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &n) != 1)
        throw std::runtime_error(std::string(op) + (encrypt ? ": the cipher failed" : ": bad padding (a wrong key or damaged data)"));
    out.resize(written + static_cast<std::size_t>(n));
    return out;
}

}  // namespace

AESEncrypt::Bytes AESEncrypt::Encrypt(std::span<const uint8_t> toEncryptArray, const std::string& key) {
    return Run(toEncryptArray, key, true, "AESEncrypt.Encrypt");
}

AESEncrypt::Bytes AESEncrypt::Decrypt(std::span<const uint8_t> toEncryptArray, const std::string& key, int offset) {
    // The sign is tested before the cast, which would turn a negative offset into a huge one. An
    // offset equal to the size passes here, but Run then rejects the empty rest with
    // std::runtime_error.
    if (offset < 0 || static_cast<std::size_t>(offset) > toEncryptArray.size())
        throw std::invalid_argument("AESEncrypt.Decrypt: offset " + std::to_string(offset) + " is outside the array of " +
                                    std::to_string(toEncryptArray.size()) + " bytes");
    return Run(toEncryptArray.subspan(static_cast<std::size_t>(offset)), key, false, "AESEncrypt.Decrypt");
}

std::optional<std::string> AESEncrypt::Encrypt(const std::optional<std::string>& str, const std::string& key) {
    if (!str || str->empty()) return str;
    const auto* p = reinterpret_cast<const uint8_t*>(str->data());
    return Orv::Base64Encode(Encrypt(std::span<const uint8_t>(p, str->size()), key));
}

std::optional<std::string> AESEncrypt::Decrypt(const std::optional<std::string>& str, const std::string& key) {
    if (!str || str->empty()) return str;
    auto cipher = Orv::Base64Decode(*str);
    if (!cipher) throw std::runtime_error("AESEncrypt.Decrypt: the text is not valid Base64");
    // Lua texts are bytes: plain bytes that are not UTF-8 come back as they are.
    const Bytes plain = Decrypt(*cipher, key, 0);
    return std::string(plain.begin(), plain.end());
}
