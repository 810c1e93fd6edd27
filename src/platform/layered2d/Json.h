#pragma once
// Private to the runtime: reading its JSON files.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace layered2d::detail {

// Model and motion files are small; anything larger is not one.
constexpr std::size_t kMaxFileBytes = 16u << 20;

inline void SetError(std::string* out, const std::string& text) {
    if (out) *out = text;
}

// The document, or a discarded value with the reason in `*out` (when given).
inline nlohmann::json ParseFile(const uint8_t* data, std::size_t size, const char* what, std::string* out) {
    std::string error;
    if (!data && size != 0) size = 0;
    if (size > kMaxFileBytes) {
        SetError(out, std::string(what) + " is larger than 16 MiB");
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    auto j = nlohmann::json::parse(data, data + size, nullptr, false);
    if (j.is_discarded()) error = std::string(what) + " is not JSON";
    else if (!j.is_object()) {
        error = std::string(what) + " is not a JSON object";
        j = nlohmann::json(nlohmann::json::value_t::discarded);
    }
    if (j.is_discarded()) SetError(out, error);
    return j;
}

// A finite number under `key` of `obj`, or false.
inline bool Number(const nlohmann::json& obj, const char* key, float& out) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_number()) return false;
    const double v = it->get<double>();
    if (!std::isfinite(v) || std::fabs(v) > 3.0e38) return false;
    out = static_cast<float>(v);
    return true;
}

}  // namespace layered2d::detail
