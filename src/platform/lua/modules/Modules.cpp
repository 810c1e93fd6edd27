#include "lua/modules/Modules.h"

#include "lua/State.h"
#include "lua/StateData.h"

// The openers of Debian's static module archives (C code built for the 5.1 API).
extern "C" {
int luaopen_lpeg(lua_State* L);
int luaopen_cjson(lua_State* L);
int luaopen_cjson_safe(lua_State* L);
int luaopen_socket_core(lua_State* L);
int luaopen_mime_core(lua_State* L);
}

namespace lua {

namespace {

// Calls an opener with its module name; leaves its first result on the stack.
void CallOpener(lua_State* L, lua_CFunction open, const char* name) {
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    detail::ProtectedCall(L, 1, 1);
}

// Opened: the opener's module becomes the global and package.loaded entry of its name.
// Stores the value on top of the stack as package.loaded[name], leaving it there.
void SetLoaded(lua_State* L, const char* name) {
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaded");
    lua_pushvalue(L, -3);
    lua_setfield(L, -2, name);
    lua_pop(L, 2);
}

void Open(lua_State* L, lua_CFunction open, const char* name) {
    CallOpener(L, open, name);
    SetLoaded(L, name);
    lua_setglobal(L, name);
}

void Preload(lua_State* L, lua_CFunction open, const char* name) {
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    lua_pushcfunction(L, open);
    lua_setfield(L, -2, name);
    lua_pop(L, 2);
}

void Loaded(lua_State* L, lua_CFunction open, const char* name) {
    CallOpener(L, open, name);
    SetLoaded(L, name);
    lua_pop(L, 1);
}

}  // namespace

void OpenRuntimeModules(State& state) {
    lua_State* L = state.L();
    if (!L) throw ReleasedError();
    const int top = lua_gettop(L);
    try {
        Open(L, &OpenPb, "pb");
        Open(L, &OpenStruct, "struct");
        Open(L, &luaopen_lpeg, "lpeg");
        Preload(L, &luaopen_socket_core, "socket.core");
        Preload(L, &luaopen_mime_core, "mime.core");
        Loaded(L, &luaopen_cjson, "cjson");
        Loaded(L, &luaopen_cjson_safe, "cjson.safe");
    } catch (...) {
        lua_settop(L, top);
        throw;
    }
    lua_settop(L, top);
}

}  // namespace lua
