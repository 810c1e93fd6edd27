// The loader hook: `require` finds modules through the host's loader (dots turned into '/'),
// and the globals dofile and loadfile read files through it. Without a loader installed the
// runtime's own dofile and loadfile are used.
#include <algorithm>

#include "lua/Guard.h"
#include "lua/StateData.h"

namespace lua::detail {

namespace {

std::string NameArgument(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TSTRING) ThrowTypeError(L, idx, "string");
    return lua_tostring(L, idx);
}

// Loads the chunk onto the stack, or throws with `context` before the runtime's message.
void LoadChunk(lua_State* L, const Chunk& chunk, const std::string& requested, const std::string& context) {
    const std::string chunkName = "@" + (chunk.name.empty() ? requested : chunk.name);
    if (luaL_loadbuffer(L, chunk.bytes.data(), chunk.bytes.size(), chunkName.c_str()) != 0) {
        std::string message = ErrorText(L, -1);
        lua_pop(L, 1);
        throw Error(context + message);
    }
}

// package.loaders entry: a loaded chunk, or a string saying why the module is not here.
int SearcherBody(lua_State* L) {
    const std::string module = NameArgument(L, 1);
    const StateData& d = *Data(L);
    if (!d.loader) {
        lua_pushliteral(L, "\n\tno script loader installed");
        return 1;
    }
    std::string path = module;
    std::replace(path.begin(), path.end(), '.', '/');
    const std::optional<Chunk> chunk = d.loader(path);
    if (!chunk) {
        const std::string why = "\n\tno file '" + path + "' in the script loader";
        lua_pushlstring(L, why.data(), why.size());
        return 1;
    }
    LoadChunk(L, *chunk, path, "error loading module '" + module + "' from file '" + chunk->name + "':\n\t");
    return 1;
}

// Pushes the chunk of the named file, or raises "cannot open <name>".
int LoadNamedBody(lua_State* L) {
    const std::string name = NameArgument(L, 1);
    const std::optional<Chunk> chunk = Data(L)->loader(name);
    if (!chunk) throw Error("cannot open " + name);
    LoadChunk(L, *chunk, name, "");
    return 1;
}

// Without a loader the runtime's own function (upvalue 1) does the work, with all arguments.
int CallRuntimeOwn(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// loadfile: the chunk, or nil and the message.
int LoadFile(lua_State* L) {
    if (!Data(L)->loader) return CallRuntimeOwn(L);
    lua_settop(L, 1);
    lua_pushcfunction(L, &Guarded<&LoadNamedBody>);
    lua_insert(L, 1);
    if (lua_pcall(L, 1, 1, 0) == 0) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

}  // namespace

// dofile: loads through the loader, then runs the chunk outside any C++ scope so that a script
// error inside it unwinds through plain C frames only. Upvalue 1: the runtime's own dofile.
int DoFileFunction(lua_State* L) {
    if (!Data(L)->loader) return CallRuntimeOwn(L);
    lua_settop(L, 1);
    Guarded<&LoadNamedBody>(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 1;
}

void InstallLoader(lua_State* L, StateData& d) {
    lua_getglobal(L, "dofile");
    lua_pushvalue(L, -1);
    d.originalDofile = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushcclosure(L, &DoFileFunction, 1);
    lua_setglobal(L, "dofile");
    lua_getglobal(L, "loadfile");
    lua_pushcclosure(L, &LoadFile, 1);
    lua_setglobal(L, "loadfile");

    // Our searcher goes right after package.preload, before the runtime's path searchers.
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    const int loaders = lua_gettop(L);
    for (int i = static_cast<int>(lua_objlen(L, loaders)); i >= 2; --i) {
        lua_rawgeti(L, loaders, i);
        lua_rawseti(L, loaders, i + 1);
    }
    lua_pushcfunction(L, &Guarded<&SearcherBody>);
    lua_rawseti(L, loaders, 2);
    lua_pop(L, 2);
}

}  // namespace lua::detail
