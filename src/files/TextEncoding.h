#pragma once
// Turning file bytes into UTF-8 text, through the C library's iconv.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace Orv::text {

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::span<const uint8_t> bytes);
// The bytes read in `encoding` ("" means UTF-8), as UTF-8 text. UTF-8 input is passed
// through unchanged. Throws std::invalid_argument for an encoding the C library does not
// know and std::runtime_error for bytes that are not valid in it.
std::string Decode(std::span<const uint8_t> bytes, const std::string& encoding);

}  // namespace Orv::text
