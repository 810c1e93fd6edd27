#pragma once
// The localisation table: lower-cased keys to display texts, read from the content's
// "Lang/lang.json" and "Lang/lang_extra.json" on first use. Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Orv {

class Lang {
public:
    // Turned on when "Lang/lang.json" is missing or unreadable; scripts may set it.
    static bool EnableArabic;

    // The value of the key (matched without regard to case); "" for a null or empty key or a
    // key the table lacks. Loads the table first when none is loaded.
    static std::string Get(const std::optional<std::string>& key);
    // Drops the table; the next Get reads both files again.
    static void Unload();
    static bool IsLoaded() { return s_instance != nullptr; }

    // Loads the table: the main file, then the extra file's keys that the main one lacks.
    static void Init();
    // The table of one content file, or null when the file is missing or is not a table file.
    static std::shared_ptr<Lang> InitWithName(const std::string& name);
    // The table of one file's bytes, or null when they are not a table file; problems are
    // logged as warnings.
    static std::shared_ptr<Lang> Parse(std::string_view bytes);

    std::vector<std::string> lang;
    std::map<std::string, std::string> m_langDict;

private:
    static std::shared_ptr<Lang> s_instance;
};

}  // namespace Orv
