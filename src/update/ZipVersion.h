#pragma once
// The zip-version text: a JSON object with the 32-bit integer members "android" and "iOS"; only
// "android" is read.
#include <cstdint>
#include <string_view>

namespace Orv::zipversion {

// The "android" member; 0 for an empty text, JSON null or an absent member. Invalid JSON, a
// non-object or a member that is no 32-bit integer throws engine::JsonError.
int32_t FromText(std::string_view text);

}  // namespace Orv::zipversion
