#pragma once
// Turning file bytes into UTF-8 text, through the C library's iconv.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Orv::text {

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::span<const uint8_t> bytes);
// The bytes read in `encoding` ("" means UTF-8), as UTF-8 text. UTF-8 input is passed
// through unchanged. Throws std::invalid_argument for an encoding the C library does not
// know and std::runtime_error for bytes that are not valid in it.
std::string Decode(std::span<const uint8_t> bytes, const std::string& encoding);
// The other direction: UTF-8 text as bytes in `encoding` ("" means UTF-8, passed through
// unchanged). Throws std::invalid_argument for an unknown encoding and std::runtime_error for
// text that is not UTF-8 or has characters the encoding cannot hold.
std::vector<uint8_t> Encode(std::string_view text, const std::string& encoding);
// Bytes whose byte-order mark names their encoding (UTF-32 before UTF-16, since the UTF-32
// little-endian mark starts with the UTF-16 one), as UTF-8 text without the mark; bytes without
// a mark are taken as UTF-8 and passed through. Throws as Decode.
std::string DecodeWithByteOrderMark(std::span<const uint8_t> bytes);

}  // namespace Orv::text
