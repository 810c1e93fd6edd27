#pragma once
// Standard Base64 (RFC 4648 alphabet with "+" and "/", "=" padding) into bytes. ASCII white
// space between the characters is skipped, as in text that arrives in MIME lines.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Orv {

// The decoded bytes, or nullopt when the text is not Base64 (a character outside the
// alphabet, a length that is not a multiple of four, padding that is not at the end).
std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text);

}  // namespace Orv
