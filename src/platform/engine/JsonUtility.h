#pragma once
// JSON object mapping: one JSON object read into a record, member by member by name.
//
//   struct ZipVersionData {
//       int32_t android = 0;
//       int32_t iOS = 0;
//       auto JsonFields() { return std::array{engine::JsonField{"android", &android}, engine::JsonField{"iOS", &iOS}}; }
//   };
//   auto data = engine::JsonUtility::FromJson<ZipVersionData>(text);
//
// A member the text lacks keeps the record's value (zero in a fresh record); members the record
// does not name are ignored. The JSON value null reads as an object with no members.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// Invalid JSON, a value that is not an object, or a member of another type than its field.
class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct JsonField {
    const char* name;
    // int32_t: a JSON integer within the 32-bit signed range; bool: true or false; double: any
    // number; std::string: a string.
    std::variant<int32_t*, bool*, double*, std::string*> target;
};

class JsonUtility {
public:
    static void FromJsonOverwrite(std::string_view text, std::span<const JsonField> fields);
    template <class T>
    static T FromJson(std::string_view text) {
        T out{};
        const auto fields = out.JsonFields();
        FromJsonOverwrite(text, std::span<const JsonField>(fields.data(), fields.size()));
        return out;
    }
};

}  // namespace engine
