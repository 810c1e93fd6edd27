#pragma once
// The localisation tables.
#include <map>
#include <memory>
#include <string>

namespace Orv {

class Lang {
public:
    // Empties the loaded table and forgets the instance; the next use loads the files again.
    static void Unload();
    static bool IsLoaded();
    static std::map<std::string, std::string>& Table();

private:
    static std::shared_ptr<Lang> s_instance;
    std::map<std::string, std::string> m_table;
};

}  // namespace Orv
