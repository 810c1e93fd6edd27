/*
 * Parses a JSON text and copies its members into the caller's variables through typed pointers.
 * The whole text is parsed before the first field is written, so a syntax error changes nothing.
 * Fields are then looked up in the order of the span, and a mismatch throws at once, leaving the
 * fields before it already overwritten.
 */
#include "JsonUtility.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

[[noreturn]] void WrongType(const char* name, const char* expected) {
    throw JsonError(std::string("JSON member \"") + name + "\" is not " + expected);
}

void Assign(const nlohmann::json& v, const JsonField& f) {
    std::visit(
        [&](auto* target) {
            using T = std::remove_pointer_t<decltype(target)>;
            if constexpr (std::is_same_v<T, int32_t>) {
                // This test must come first, because is_number_integer() is also true for unsigned
                // values: 18446744073709551615 read as int64_t would become -1 and pass the range
                // check below. Here it fails against 2147483647, while -5 takes the signed branch.
                // A number written as 1.0 is a float to the parser and is refused.
                if (v.is_number_unsigned()) {
                    const auto u = v.get<uint64_t>();
                    if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) WrongType(f.name, "a 32-bit integer");
                    *target = static_cast<int32_t>(u);
                } else if (v.is_number_integer()) {
                    const auto i = v.get<int64_t>();
                    if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
                        WrongType(f.name, "a 32-bit integer");
                    *target = static_cast<int32_t>(i);
                } else {
                    WrongType(f.name, "a 32-bit integer");
                }
            } else if constexpr (std::is_same_v<T, bool>) {
                if (!v.is_boolean()) WrongType(f.name, "a boolean");
                *target = v.get<bool>();
            } else if constexpr (std::is_same_v<T, double>) {
                if (!v.is_number()) WrongType(f.name, "a number");
                *target = v.get<double>();
            } else {
                if (!v.is_string()) WrongType(f.name, "a string");
                *target = v.get<std::string>();
            }
        },
        f.target);
}

}  // namespace

void JsonUtility::FromJsonOverwrite(std::string_view text, std::span<const JsonField> fields) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {  // syntax, and numbers beyond double's range
        throw JsonError(std::string("invalid JSON: ") + e.what());
    }
    if (doc.is_null()) return;
    if (!doc.is_object()) throw JsonError(std::string("JSON text is not an object but ") + doc.type_name());
    for (const JsonField& f : fields) {
        auto it = doc.find(f.name);
        if (it != doc.end()) Assign(*it, f);
    }
}

}  // namespace engine
