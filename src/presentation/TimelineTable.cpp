// The binding table's reading, on its own so that it can be fuzzed alone.
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "TimelineUnit.h"

std::string TimelineCtrl::LowerKey(std::string s) {
    // Only the bytes A to Z change, whatever the locale, so multi-byte UTF-8 characters pass
    // through intact.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

JsonData JsonData::Parse(const std::string& text) {
    JsonData data;
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string("the binding table is not JSON: ") + e.what());
    }
    if (!doc.is_object()) throw std::runtime_error("the binding table is not a JSON object");
    auto it = doc.find("timelineValue");
    // A missing or null list counts as an empty table and is no error; any other type that is not
    // an array is refused.
    if (it == doc.end() || it->is_null()) return data;
    if (!it->is_array()) throw std::runtime_error("\"timelineValue\" is not a list of strings");
    for (const auto& v : *it) {
        // One entry of the wrong type fails the whole parse, and the entries gathered so far are
        // dropped with data.
        if (!v.is_string()) throw std::runtime_error("\"timelineValue\" is not a list of strings");
        data.timelineValue.push_back(v.get<std::string>());
    }
    return data;
}

std::map<std::string, std::string> TimelineCtrl::ReadTable(const std::vector<std::string>& entries) {
    std::map<std::string, std::string> table;
    for (const auto& e : entries) {
        const auto eq = e.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = LowerKey(e.substr(0, eq));
        std::string path;
        for (std::size_t i = eq + 1; i < e.size(); ++i) {
            // The JSON reader has already resolved its own escapes, so this handles a backslash
            // and an n still left as two characters. A backslash at the very end is kept.
            // "Hero=Root/A=B" gives key "hero" and path "Root/A=B".
            if (e[i] == '\\' && i + 1 < e.size() && e[i + 1] == 'n') {
                path += '\n';
                ++i;
            } else {
                path += e[i];
            }
        }
        table[key] = std::move(path);
    }
    return table;
}
