/*
 * Builds a Lua table from a string dictionary, and a string dictionary from a list of pairs.
 */
#include "DictionayExtension.h"

#include "app/LuaEngine.h"
#include "lua/State.h"

namespace Orv {

lua::TableRef DictionayExtension::ToTable(const collections::StringDictionary& map) {
    auto host = LuaEngine::Current();
    lua::State* state = host ? host->LuaState() : nullptr;
    // Covers both a missing host and a host without a state, before anything is created on it.
    if (!state) return {};
    lua::TableRef t = state->NewTable();
    for (const auto& [k, v] : map)
        if (v) t.Set(k, *v);
    return t;
}

collections::StringDictionary DictionayExtension::ToDictionary(
    const std::vector<std::pair<std::string, std::string>>& pairs) {
    collections::StringDictionary map;
    for (const auto& [k, v] : pairs) map.Add(k, v);
    return map;
}

}  // namespace Orv
