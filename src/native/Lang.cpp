/*
 * Serves display texts from one shared table. A lookup with no table loaded runs Init, which
 * parses two files, merges them and only then publishes the result in s_instance. Unload resets
 * that pointer, so the next lookup starts over.
 */
#include "Lang.h"

#include "engine/Debug.h"
#include "files/FileUtils.h"
#include "files/Unicode.h"

namespace Orv {

bool Lang::EnableArabic = false;
std::shared_ptr<Lang> Lang::s_instance;


std::string Lang::Get(const std::optional<std::string>& key) {
    if (!s_instance) Init();
    if (!key || key->empty()) return std::string();
    // Parse folds its keys with the same function, so "Menu_OK" finds an entry written "menu_ok".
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
        // The empty table keeps s_instance non-null, so Get can dereference it and does not retry
        // the file on each lookup.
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

}  // namespace Orv
