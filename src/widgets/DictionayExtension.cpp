#include "DictionayExtension.h"

#include "app/LuaEngine.h"
#include "lua/State.h"

namespace Orv {

lua::TableRef DictionayExtension::ToTable(const std::map<std::string, std::string>& map) {
    auto host = LuaEngine::Current();
    lua::State* state = host ? host->LuaState() : nullptr;
    if (!state) return {};
    lua::TableRef t = state->NewTable();
    for (const auto& [k, v] : map) t.Set(k, v);
    return t;
}

}  // namespace Orv
