/*
 * Turns Base64 text into bytes in one pass, driven by a 256-entry table built at compile time. The
 * table gives a character either its 6-bit value or a negative class: invalid, padding or space.
 * The decoder gathers four characters into 24 bits, emits up to three bytes and starts the next
 * group.
 */
#include "Base64.h"

#include <array>

namespace Orv {

namespace {
constexpr int8_t kInvalid = -1;
constexpr int8_t kPad = -2;
constexpr int8_t kSpace = -3;

constexpr std::array<int8_t, 256> MakeTable() {
    std::array<int8_t, 256> t{};
    for (auto& v : t) v = kInvalid;
    for (int i = 0; i < 26; ++i) {
        t[static_cast<std::size_t>('A' + i)] = static_cast<int8_t>(i);
        t[static_cast<std::size_t>('a' + i)] = static_cast<int8_t>(26 + i);
    }
    for (int i = 0; i < 10; ++i) t[static_cast<std::size_t>('0' + i)] = static_cast<int8_t>(52 + i);
    t['+'] = 62;
    t['/'] = 63;
    t['='] = kPad;
    for (char c : {' ', '\t', '\r', '\n', '\f', '\v'}) t[static_cast<unsigned char>(c)] = kSpace;
    return t;
}
constexpr std::array<int8_t, 256> kTable = MakeTable();
}  // namespace

std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text) {
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    uint32_t quad = 0;
    int filled = 0;  // characters of the current group of four
    int padding = 0;
    for (const char ch : text) {
        // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
        const int8_t v = kTable[static_cast<unsigned char>(ch)];
        if (v == kSpace) continue;
        if (v == kInvalid) return std::nullopt;
        if (v == kPad) {
            // "=" only as the last one or two characters of the last group.
            if (filled < 2) return std::nullopt;
            ++padding;
            ++filled;
        } else {
            if (padding > 0) return std::nullopt;
            quad = (quad << 6) | static_cast<uint32_t>(v);
            ++filled;
        }
        if (filled == 4) {
            // Padded positions count as zero bits: TQ== gives 19 * 64 + 16 = 1232, shifted by 12,
            // whose top byte is 77 (M).
            quad <<= 6 * padding;
            out.push_back(static_cast<uint8_t>(quad >> 16));
            if (padding < 2) out.push_back(static_cast<uint8_t>(quad >> 8));
            if (padding < 1) out.push_back(static_cast<uint8_t>(quad));
            quad = 0;
            filled = 0;
            if (padding > 0) padding = 3;  // nothing may follow a padded group
        }
    }
    // A leftover group of one to three characters fails, while empty text yields an empty vector.
    if (filled != 0) return std::nullopt;
    return out;
}

}  // namespace Orv
