#pragma once
// Base64 of RFC 4648: the main alphabet, '=' padding, no line breaks.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Orv {

std::string Base64Encode(std::span<const uint8_t> bytes);
// nullopt for a text that is not padded Base64 of the main alphabet. ASCII white space between
// the characters is skipped, as in text that arrives in MIME lines.
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);

}  // namespace Orv
