#include "DictionayExtension.h"

#include "app/LuaEngine.h"
#include "lua/State.h"

namespace Orv {

lua::TableRef DictionayExtension::ToTable(const collections::StringDictionary& map) {
    auto host = LuaEngine::Current();
    lua::State* state = host ? host->LuaState() : nullptr;
    if (!state) return {};
    lua::TableRef t = state->NewTable();
    for (const auto& [k, v] : map)
        if (v) t.Set(k, *v);
    return t;
}

}  // namespace Orv
