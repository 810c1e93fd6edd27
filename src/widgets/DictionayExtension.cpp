#include "DictionayExtension.h"

#include "app/LuaEngine.h"
#include "lua/State.h"

#include <stdexcept>

namespace Orv {

lua::TableRef DictionayExtension::ToTable(const std::map<std::string, std::string>& map) {
    auto host = LuaEngine::Current();
    lua::State* state = host ? host->LuaState() : nullptr;
    if (!state) return {};
    lua::TableRef t = state->NewTable();
    for (const auto& [k, v] : map) t.Set(k, v);
    return t;
}

std::map<std::string, std::string> DictionayExtension::ToDictionary(
    const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::map<std::string, std::string> map;
    for (const auto& [k, v] : pairs)
        if (!map.emplace(k, v).second) throw std::invalid_argument("the key \"" + k + "\" is given twice");
    return map;
}

}  // namespace Orv
