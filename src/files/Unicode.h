#pragma once
// Unicode conversions over ICU: UTF-8 <-> UTF-16 code units and culture-invariant lower-casing.
// Every function accepts any bytes: an invalid UTF-8 sequence reads as U+FFFD, and so does a
// lone surrogate on the way back to UTF-8.
#include <string>
#include <string_view>

namespace Orv::text {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// The text with every invalid sequence replaced by U+FFFD; valid UTF-8 comes back unchanged.
std::string ToValidUtf8(std::string_view bytes);
// Lower-cases each code point by the Unicode default (no locale); invalid sequences become
// U+FFFD first.
std::string ToLowerInvariant(std::string_view utf8);

}  // namespace Orv::text
