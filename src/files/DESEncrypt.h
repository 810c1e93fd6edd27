#pragma once
// DES (ECB, PKCS#7 padding) over bytes and texts, for content layers and for scripts. The
// cipher comes from OpenSSL's legacy provider, loaded into a library context of our own so
// that nothing else in the process changes. Every call builds its own cipher state, so the
// operations may run on any thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class DESEncrypt {
public:
    using Bytes = std::vector<uint8_t>;
    using BytesPtr = std::shared_ptr<Bytes>;

    // Handed to the cipher as its initialisation vector; ECB does not use one.
    static const std::string iv;

    DESEncrypt() = default;

    // Text forms: UTF-8 text in, Base64 (RFC 4648, padded) out, and back. "" is returned
    // unchanged; a step of their own that fails (bad Base64, text that is not UTF-8) returns
    // the input text.
    static std::string Encrypt(const std::string& encryptString, const std::string& encryptKey);
    static std::string Decrypt(const std::string& decryptString, const std::string& decryptKey);

    // Byte forms over the bytes from `offset` to the end. They never fail outward: on any
    // failure (null input, key shorter than 8 characters, bad length or padding, an offset
    // outside the array) they return `inputByteArray` itself.
    static BytesPtr Encrypt(const BytesPtr& inputByteArray, const std::string& encryptKey, int offset = 0);
    static BytesPtr Decrypt(const BytesPtr& inputByteArray, const std::string& decryptKey, int offset = 0);

    // The cipher itself: nullopt on any failure.
    static std::optional<Bytes> TryEncrypt(std::span<const uint8_t> data, const std::string& key);
    static std::optional<Bytes> TryDecrypt(std::span<const uint8_t> data, const std::string& key);

    // False when the legacy provider could not be loaded (every operation then fails).
    static bool IsAvailable();
};
