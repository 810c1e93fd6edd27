#include "Lang.h"

#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "files/FileUtils.h"
#include "files/Unicode.h"

namespace Orv {

bool Lang::EnableArabic = false;
std::shared_ptr<Lang> Lang::s_instance;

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

std::string Lang::Get(const std::optional<std::string>& key) {
    if (!s_instance) Init();
    if (!key || key->empty()) return std::string();
    auto it = s_instance->m_langDict.find(text::ToLowerInvariant(*key));
    return it == s_instance->m_langDict.end() ? std::string() : it->second;
}

void Lang::Unload() {
    if (!s_instance) return;
    s_instance->lang.clear();
    s_instance->m_langDict.clear();
    s_instance.reset();
}

void Lang::Init() {
    auto table = InitWithName("Lang/lang.json");
    if (!table) {
        EnableArabic = true;
        table = std::make_shared<Lang>();
    }
    if (auto extra = InitWithName("Lang/lang_extra.json")) {
        for (auto& [key, value] : extra->m_langDict) table->m_langDict.emplace(key, value);  // keeps present keys
    }
    s_instance = std::move(table);
}

std::shared_ptr<Lang> Lang::InitWithName(const std::string& name) {
    auto bytes = FileUtils::Instance()->GetDataFromFile(name);
    if (!bytes) return nullptr;
    return Parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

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
