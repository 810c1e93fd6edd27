#pragma once
// AES in ECB mode with PKCS#7 padding, over OpenSSL. The key is the UTF-8 bytes of a text:
// 16, 24 or 32 of them select AES-128, AES-192 or AES-256. Nothing is stored: the caller
// passes the key every time. Every call builds its own cipher state, so the operations may
// run on any thread.
//
// Failures throw: std::invalid_argument for a key of another length or an offset outside the
// array, std::runtime_error for data that does not decrypt (not whole blocks, bad padding) or
// a text form's Base64 that is not valid. No error text holds the key.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class AESEncrypt {
public:
    using Bytes = std::vector<uint8_t>;

    AESEncrypt() = default;

    // Text forms: UTF-8 text in, Base64 (RFC 4648, padded) of the cipher bytes out, and back.
    // A null or empty text is returned unchanged without looking at the key.
    static std::optional<std::string> Encrypt(const std::optional<std::string>& str, const std::string& key);
    static std::optional<std::string> Decrypt(const std::optional<std::string>& str, const std::string& key);

    // Byte forms. Encrypt pads to the next multiple of 16 bytes (a whole block of padding
    // when the length already is one); Decrypt takes the bytes from `offset` to the end.
    static Bytes Encrypt(std::span<const uint8_t> toEncryptArray, const std::string& key);
    static Bytes Decrypt(std::span<const uint8_t> toEncryptArray, const std::string& key, int offset = 0);
};
