#include <nlohmann/json.hpp>

#include "Lang.h"
#include "engine/Debug.h"
#include "files/Unicode.h"

// Reading one table file's bytes; apart from the lookups so that it can be fuzzed on its own.
namespace Orv {

namespace {

// "\n" written as the two characters backslash and n becomes a line break.
std::string UnescapeLineBreaks(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(value[i]);
        }
    }
    return out;
}

}  // namespace

std::shared_ptr<Lang> Lang::Parse(std::string_view bytes) {
    auto table = std::make_shared<Lang>();
    // Mapping: the document must be an object whose "lang", when present, is a list of texts.
    // Invalid UTF-8 reads as U+FFFD, so one bad byte does not cost the whole table.
    try {
        const auto doc = nlohmann::json::parse(text::ToValidUtf8(bytes));
        if (!doc.is_object()) throw std::runtime_error("the table file is not a JSON object");
        auto it = doc.find("lang");
        if (it == doc.end() || it->is_null()) {
            engine::Debug::LogWarning("Lang: the table file has no \"lang\" list");
            return table;
        }
        table->lang = it->get<std::vector<std::string>>();
    } catch (const std::exception& e) {
        engine::Debug::LogWarning(std::string("Lang: ") + e.what());
        return nullptr;
    }
    for (const std::string& item : table->lang) {
        const size_t eq = item.find('=');
        if (eq == std::string::npos) continue;
        table->m_langDict[text::ToLowerInvariant(std::string_view(item).substr(0, eq))] =
            UnescapeLineBreaks(std::string_view(item).substr(eq + 1));
    }
    table->lang.clear();
    return table;
}

}  // namespace Orv
