/*
 * Connects script-driven components to the live Lua host: it finds the open state, caches global
 * functions and fills a component's script table. BindOnHost gets the state and passes it to
 * BindInto, which keeps the Lua stack balanced.
 */
#include "ScriptDriven.h"

#include <stdexcept>

#include "app/LuaEngine.h"

namespace Orv::scriptdriven {

lua::State* OpenRuntime() {
    auto host = LuaEngine::Current();
    return host ? host->LuaState() : nullptr;
}

bool HostExists() { return LuaEngine::Current() != nullptr; }

bool LookUp(lua::State& state, lua::FunctionRef& cache, const std::string& name) {
    // A live cached function is kept even if the script has since redefined the global.
    if (!cache.IsValid()) cache = state.GetFunction(name);
    return cache.IsValid();
}

void BindInto(lua_State* L, const lua::TableRef& table, const char* className, const std::function<void()>& pushPairs) {
    if (!table.IsValid())
        throw lua::Error(std::string(className) + ".AllVarBind: the component has no script table to bind into");
    if (!lua_checkstack(L, 4)) throw lua::Error("stack overflow while binding");
    const int top = lua_gettop(L);
    lua::Push(L, table);
    try {
        pushPairs();
    } catch (...) {
        // Drops the table and whatever pushPairs left above it, so a failed binding leaves the
        // stack as it was.
        lua_settop(L, top);
        throw;
    }
    lua_settop(L, top);
}

void BindOnHost(const lua::TableRef& table, const char* className, const std::function<void(lua_State*)>& pushPairs) {
    lua::State* state = OpenRuntime();
    if (!state) return;
    lua_State* L = state->L();
    BindInto(L, table, className, [&] { pushPairs(L); });
}

bool CreateRoutine::MoveNext() {
    // Steps: 0 not started, 1 waiting, 2 ended. The step advances before m_start runs, so a start
    // that throws is not repeated.
    if (m_step == 0) {
        m_step = 1;
        if (m_start) m_start();
        return true;  // wait one frame
    }
    m_step = 2;
    return false;
}

engine::Yield CreateRoutine::Current() const { return m_step == 1 ? engine::Yield::NextFrame() : engine::Yield{}; }

void CreateRoutine::Reset() { throw std::logic_error("the creation routine cannot be reset"); }

void StartOnFacade(const std::shared_ptr<engine::IEnumerator>& routine) { AssetsUtils::Instance()->StartCoroutine(routine); }

}  // namespace Orv::scriptdriven
