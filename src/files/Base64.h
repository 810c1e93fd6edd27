#pragma once
// Base64 of RFC 4648: the main alphabet, '=' padding, no line breaks.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Orv {

std::string Base64Encode(std::span<const uint8_t> bytes);
// nullopt for a text that is not padded Base64 of the main alphabet.
std::optional<std::vector<uint8_t>> Base64Decode(const std::string& text);

}  // namespace Orv
