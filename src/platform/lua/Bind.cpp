// The fixed error texts of bound members.
#include "lua/Bind.h"

namespace lua {

namespace detail {

namespace {
// Upvalue 1 of a registered function: its full member name, or a variable's name.
std::string OwnName(lua_State* L) {
    const char* name = lua_tostring(L, lua_upvalueindex(1));
    return name ? name : "?";
}
}  // namespace

void ThrowNilSelf(lua_State* L) { throw Error("attempt to call " + OwnName(L) + " on a nil object"); }

void ThrowNoOverload(int given) {
    throw Error("no overload for method takes '" + std::to_string(given) + "' arguments");
}

void ThrowNoMatch(lua_State* L, bool constructor) {
    ThrowWithTrace(L, (constructor ? "invalid arguments to ctor method: " : "invalid arguments to method: ") + OwnName(L));
}

void ThrowIndexNil(lua_State* L) { throw Error("attempt to index " + OwnName(L) + " on a nil value"); }

bool IsInvalidSelf(lua_State* L, int idx) {
    const ObjectBox* box = ToObjectBox(L, idx);
    return !box || IsNullObject(box);
}

}  // namespace detail

void ThrowWithTrace(lua_State* L, const std::string& text) {
    luaL_traceback(L, L, nullptr, 1);
    std::string trace = lua_tostring(L, -1);
    lua_pop(L, 1);
    throw Error(text + "\n" + trace);
}

}  // namespace lua
