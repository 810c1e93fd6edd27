// Any bytes as the texts of an ad request: the JSON always parses, gives back valid UTF-8 texts
// unchanged, and a null text stays null.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "files/Unicode.h"
#include "native/Admob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The first byte picks which fields are null; the rest split in two texts.
    Orv::AdInfo info;
    const unsigned nulls = size ? data[0] : 0;
    const std::string rest = size ? bytes.substr(1) : std::string();
    const std::string a = rest.substr(0, rest.size() / 2), b = rest.substr(rest.size() / 2);
    if (!(nulls & 1)) info.AdID = a;
    if (!(nulls & 2)) info.Extra = b;
    info.Orientation = static_cast<int32_t>(size) - 1000;
    const auto json = nlohmann::json::parse(info.ToJson());  // throws (and the fuzzer reports) on bad JSON
    if (json.size() != 7 || json["orientation"] != info.Orientation) std::abort();
    auto check = [&](const char* key, const std::optional<std::string>& text) {
        if (!text) {
            if (!json[key].is_null()) std::abort();
            return;
        }
        const std::string got = json[key].get<std::string>();
        if (got != Orv::text::ToValidUtf8(got)) std::abort();  // the writer never emits bad UTF-8
        if (Orv::text::ToValidUtf8(*text) == *text && got != *text) std::abort();
    };
    check("id", info.AdID);
    check("extra", info.Extra);
    if (!json["uid"].is_null()) std::abort();
    return 0;
}
