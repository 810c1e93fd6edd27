#include "Base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <climits>

namespace Orv {

namespace {
bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}
}  // namespace

// Through OpenSSL's block coder, after a strict check of the alphabet and the padding, which
// the block coder itself does not make.
std::string Base64Encode(std::span<const uint8_t> bytes) {
    // Pieces of a multiple of 3 bytes encode to texts that simply concatenate.
    constexpr std::size_t kPiece = std::size_t(3) << 28;
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    std::size_t written = 0;
    for (std::size_t pos = 0; pos < bytes.size(); pos += kPiece) {
        const std::size_t piece = std::min(kPiece, bytes.size() - pos);
        written += static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + written),
                                                            bytes.data() + pos, static_cast<int>(piece)));
    }
    out.resize(written);
    return out;
}

std::optional<std::vector<uint8_t>> Base64Decode(const std::string& text) {
    if (text.size() % 4 != 0 || text.size() > INT_MAX) return std::nullopt;
    std::size_t pad = 0;
    while (pad < 2 && pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
    for (std::size_t i = 0; i + pad < text.size(); ++i)
        if (!IsBase64Char(text[i])) return std::nullopt;
    std::vector<uint8_t> out(text.size() / 4 * 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0 || static_cast<std::size_t>(n) < pad) return std::nullopt;
    out.resize(static_cast<std::size_t>(n) - pad);
    return out;
}

}  // namespace Orv
