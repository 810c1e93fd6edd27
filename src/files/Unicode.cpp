/*
 * Converts between UTF-8 and UTF-16, repairs malformed UTF-8 and lowercases text, using ICU's
 * macros one code point at a time. Input in UTF-8 goes through ForEachCodePoint, which turns
 * malformed sequences into U+FFFD, so bad bytes are replaced and not reported; only excessive
 * length throws.
 */
#include "Unicode.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <stdexcept>

namespace Orv::text {

namespace {

constexpr UChar32 kReplacement = 0xFFFD;

// ICU's macros index with int32_t. Lengths up to 2147483647 / 4 = 536870911 are accepted; a longer
// one throws before the cast could change its value.
int32_t Length(size_t n) {
    if (n > static_cast<size_t>(INT32_MAX / 4)) throw std::length_error("text too long to convert");
    return static_cast<int32_t>(n);
}

// Walks the code points of any bytes, invalid sequences as U+FFFD.
template <class F>
void ForEachCodePoint(std::string_view utf8, F&& f) {
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    const int32_t n = Length(utf8.size());
    int32_t i = 0;
    while (i < n) {
        UChar32 c;
        // The macro moves i past what it read and gives a negative c for an ill-formed sequence.
        U8_NEXT(s, i, n, c);
        f(c < 0 ? kReplacement : c);
    }
}

void AppendUtf8(std::string& out, UChar32 c) {
    uint8_t buf[U8_MAX_LENGTH];
    int32_t len = 0;
    UBool error = false;
    U8_APPEND(buf, len, U8_MAX_LENGTH, c, error);
    (void)error;  // a code point from the walk always fits
    out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(len));
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input: sequences of one to three bytes give one unit, and four bytes give
    // two.
    out.reserve(utf8.size());
    ForEachCodePoint(utf8, [&](UChar32 c) {
        if (c <= 0xFFFF) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            // Above U+FFFF a code point needs a surrogate pair: U+1F600 becomes D83D DE00.
            out.push_back(static_cast<char16_t>(U16_LEAD(c)));
            out.push_back(static_cast<char16_t>(U16_TRAIL(c)));
        }
    });
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size() * 3 / 2);
    const auto* s = reinterpret_cast<const UChar*>(utf16.data());
    const int32_t n = Length(utf16.size());
    int32_t i = 0;
    while (i < n) {
        UChar32 c;
        U16_NEXT(s, i, n, c);
        // U16_NEXT joins a proper pair into one code point, so a surrogate seen here is unpaired.
        // UTF-8 cannot represent it, hence the replacement.
        AppendUtf8(out, U_IS_SURROGATE(c) ? kReplacement : c);
    }
    return out;
}

std::string ToValidUtf8(std::string_view bytes) {
    // The common case costs one validating pass and no copy of the walk's output.
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const int32_t n = Length(bytes.size());
    int32_t i = 0;
    bool valid = true;
    while (i < n && valid) {
        UChar32 c;
        U8_NEXT(s, i, n, c);
        valid = c >= 0;
    }
    if (valid) return std::string(bytes);
    std::string out;
    // Repair can lengthen the text, since U+FFFD takes three bytes: 61 FF 62 grows from three
    // bytes to five.
    out.reserve(bytes.size() + 8);
    ForEachCodePoint(bytes, [&](UChar32 c) { AppendUtf8(out, c); });
    return out;
}

std::string ToLowerInvariant(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    // u_tolower maps one code point to one other without regard to locale or neighbours. The byte
    // length may still change: U+0130 takes two bytes and becomes the one-byte "i".
    ForEachCodePoint(utf8, [&](UChar32 c) { AppendUtf8(out, u_tolower(c)); });
    return out;
}

}  // namespace Orv::text
