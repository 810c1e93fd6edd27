/*
 * Ties script functions and tables to registry references that C++ can hold, and runs protected
 * calls through them. CellFor finds or makes the cell for a value, the Read functions wrap it in a
 * typed handle, and handle methods that touch the stack first ask LiveState for an open state. A
 * call goes BeginPCall, pushed arguments, PCall, results, EndPCall. The cell's frame list holds
 * the stack height each open call started from, and result positions are computed from it.
 */
#include "lua/Ref.h"

#include <stdexcept>

#include "lua/StateData.h"

namespace lua {

namespace detail {

lua_State* LiveState(const RefCell* cell) {
    if (!cell || !cell->anchor->L) throw ReleasedError();
    return cell->anchor->L;
}

// One reference per distinct value: the weak-keyed map finds the reference a value already has;
// a reference whose last holder went (release queued, not yet done) is not revived, a new one
// is made instead and the map points at it.
std::shared_ptr<RefCell> CellFor(lua_State* L, int idx) {
    StateData& d = *Data(L);
    // Made absolute before the pushes below move the top: with five values on the stack, -1
    // becomes 5.
    if (idx < 0) idx = lua_gettop(L) + 1 + idx;
    lua_rawgeti(L, LUA_REGISTRYINDEX, d.refOfValue);
    lua_pushvalue(L, idx);
    lua_rawget(L, -2);
    if (lua_isnumber(L, -1)) {
        auto it = d.cells.find(static_cast<int>(lua_tointeger(L, -1)));
        if (it != d.cells.end()) {
            if (std::shared_ptr<RefCell> cell = it->second.lock()) {
                lua_pop(L, 2);
                return cell;
            }
        }
    }
    lua_pop(L, 1);
    lua_pushvalue(L, idx);
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushvalue(L, idx);
    lua_pushinteger(L, ref);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    auto cell = std::make_shared<RefCell>(d.anchor, ref);
    // The map holds the cell weakly, so it doesn't count as a holder and the reference can still
    // go.
    d.cells[ref] = cell;
    return cell;
}

int ResultIndex(const RefCell& cell, lua_State* L, int i) {
    if (cell.frames.empty()) throw std::logic_error("results read outside a call");
    // The traceback handler sits at base + 1 and results replace the function from base + 2. With
    // base 4, result 1 is at 6; if the top is 7, result 3 would be at 8 and is reported missing.
    const int first = cell.frames.back() + 2;
    if (i < 1 || first + i - 1 > lua_gettop(L)) throw Error("missing result #" + std::to_string(i));
    return first + i - 1;
}

FunctionRef ReadFunction(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return FunctionRef();
    if (!lua_isfunction(L, idx)) ThrowTypeError(L, idx, "function");
    return FunctionRef(CellFor(L, idx));
}

TableRef ReadTable(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return TableRef();
    if (!lua_istable(L, idx)) ThrowTypeError(L, idx, "table");
    return TableRef(CellFor(L, idx));
}

void PushRef(lua_State* L, const RefHandle& ref) {
    if (ref.Id() == LUA_NOREF) return lua_pushnil(L);
    ref.PushValue(L);
}

}  // namespace detail

void RefHandle::PushValue(lua_State* L) const {
    lua_State* live = Live();
    if (detail::Data(L) != detail::Data(live)) throw Error("reference belongs to another script state");
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_cell->ref);
}

bool RefHandle::operator==(const RefHandle& other) const {
    const bool a = IsValid(), b = other.IsValid();
    if (!a || !b) return a == b;
    // Reference numbers are unique only within one registry, so equal numbers count only with the
    // same anchor.
    return m_cell == other.m_cell ||
           (m_cell->anchor == other.m_cell->anchor && m_cell->ref == other.m_cell->ref);
}

void FunctionRef::BeginPCall() {
    lua_State* L = Live();
    if (!lua_checkstack(L, 3)) throw Error("stack overflow while starting a call");
    const int base = lua_gettop(L);
    detail::PushTraceback(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_cell->ref);
    m_cell->frames.push_back(base);
}

void FunctionRef::PCall() {
    lua_State* L = Live();
    if (m_cell->frames.empty()) throw std::logic_error("PCall without BeginPCall");
    const int base = m_cell->frames.back();
    // Leaves out the handler and the function: base 4 and top 8 means two arguments.
    const int nargs = lua_gettop(L) - base - 2;
    const detail::CallDepth depth(*detail::Data(L));
    if (lua_pcall(L, nargs, LUA_MULTRET, base + 1) != 0) {
        // Copied out first, because EndPCall drops the Lua string from the stack.
        std::string message = detail::ErrorText(L, -1);
        EndPCall();
        throw Error(message);
    }
}

int FunctionRef::ResultCount() const {
    lua_State* L = Live();
    if (m_cell->frames.empty()) return 0;
    return lua_gettop(L) - (m_cell->frames.back() + 1);
}

void FunctionRef::EndPCall() noexcept {
    if (!m_cell || m_cell->frames.empty()) return;
    const int base = m_cell->frames.back();
    m_cell->frames.pop_back();
    // Drops the handler, the results and anything else above the base. With the state closed, only
    // the frame is removed.
    if (lua_State* L = m_cell->anchor->L) lua_settop(L, base);
}

int TableRef::Length() const {
    lua_State* L = Live();
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_cell->ref);
    const int n = static_cast<int>(lua_objlen(L, -1));
    lua_pop(L, 1);
    return n;
}

}  // namespace lua
