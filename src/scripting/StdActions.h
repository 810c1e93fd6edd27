#pragma once
// The standard one-argument actions that transfer members take: over a 64-bit integer, a text
// and a byte array (nil for a failed fetch).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Delegate.h"

namespace Std {
ORV_CALLBACK_TYPE(Action_long, "Std.Action<long>", void(int64_t));
ORV_CALLBACK_TYPE(Action_string, "Std.Action<string>", void(std::optional<std::string>));
ORV_CALLBACK_TYPE(Action_bytes, "Std.Action<byte[]>", void(std::optional<std::vector<uint8_t>>));
}  // namespace Std
