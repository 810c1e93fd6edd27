// Opaque values: one shared metatable, and per type a weak-valued cache from the object's
// address to its script value, so that one live object is one value (identity and `==`).
#include "lua/Opaque.h"

#include <new>

#include "lua/Guard.h"
#include "lua/StateData.h"

namespace lua::detail {

namespace {

OpaqueBox* ToOpaqueBox(lua_State* L, int idx) { return ToBox<OpaqueBox>(L, idx, BoxKind::Opaque); }

const std::string* NameOfBox(lua_State* L, const OpaqueBox* box) {
    const auto& names = Data(L)->opaqueNames;
    auto it = names.find(box->type);
    return it == names.end() ? nullptr : &it->second;
}

int Gc(lua_State* L) {
    if (OpaqueBox* box = ToOpaqueBox(L, 1)) box->hold.reset();
    return 0;
}

int ToStringBody(lua_State* L) {
    const OpaqueBox* box = ToOpaqueBox(L, 1);
    const std::string* name = box ? NameOfBox(L, box) : nullptr;
    if (!name) throw Error("not an opaque value");
    lua_pushlstring(L, name->data(), name->size());
    return 1;
}

// No members: reading or writing any key is an error that names the type.
int IndexBody(lua_State* L) {
    const OpaqueBox* box = ToOpaqueBox(L, 1);
    const std::string* name = box ? NameOfBox(L, box) : nullptr;
    throw Error("attempt to index an opaque " + (name ? *name : std::string("value")) + " (it has no members)");
}

void SetFn(lua_State* L, const char* name, lua_CFunction fn) {
    lua_pushcfunction(L, fn);
    lua_setfield(L, -2, name);
}

// The type's address cache, made on first use; left on the stack.
void PushTypeCache(lua_State* L, StateData& d, const TypeInfo& type) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, d.opaqueIdentity);
    lua_pushlightuserdata(L, const_cast<TypeInfo*>(&type));
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_newtable(L);
        lua_pushliteral(L, "v");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        lua_pushlightuserdata(L, const_cast<TypeInfo*>(&type));
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    lua_remove(L, -2);
}

}  // namespace

void InstallOpaques(lua_State* L, StateData& d) {
    lua_newtable(L);
    SetFn(L, "__gc", &Gc);
    SetFn(L, "__tostring", &Guarded<&ToStringBody>);
    SetFn(L, "__index", &Guarded<&IndexBody>);
    SetFn(L, "__newindex", &Guarded<&IndexBody>);
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");  // scripts cannot reach or replace the hooks
    d.opaqueMeta = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_newtable(L);
    d.opaqueIdentity = luaL_ref(L, LUA_REGISTRYINDEX);
}

std::string OpaqueDefaultName(const std::type_info& type) {
    const std::string cpp = Demangle(type);
    std::string name;
    name.reserve(cpp.size());
    for (size_t i = 0; i < cpp.size(); ++i) {
        if (cpp[i] == ':' && i + 1 < cpp.size() && cpp[i + 1] == ':') {
            name.push_back('.');
            ++i;
        } else {
            name.push_back(cpp[i]);
        }
    }
    return name;
}

void PushOpaque(lua_State* L, std::shared_ptr<void> hold, const TypeInfo& type, std::string (*name)()) {
    if (!hold) return lua_pushnil(L);
    StateData& d = *Data(L);
    if (!d.opaqueNames.count(&type)) d.opaqueNames.emplace(&type, name());
    PushTypeCache(L, d, type);
    lua_pushlightuserdata(L, hold.get());
    lua_rawget(L, -2);
    // Only this file writes the cache, so a hit is an opaque box of this type; an emptied one
    // (its hook was called by hand) is replaced.
    if (const OpaqueBox* box = ToOpaqueBox(L, -1); box && box->hold) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    void* key = hold.get();
    void* mem = lua_newuserdata(L, sizeof(OpaqueBox));
    new (mem) OpaqueBox{{kBoxMagic, BoxKind::Opaque}, &type, std::move(hold)};
    lua_rawgeti(L, LUA_REGISTRYINDEX, d.opaqueMeta);
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, key);
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
    lua_remove(L, -2);
}

const std::shared_ptr<void>* ToOpaque(lua_State* L, int idx, const TypeInfo& type) {
    const OpaqueBox* box = ToOpaqueBox(L, idx);
    return box && box->type == &type && box->hold ? &box->hold : nullptr;
}

const char* OpaqueTypeName(lua_State* L, int idx) {
    const OpaqueBox* box = ToOpaqueBox(L, idx);
    const std::string* name = box ? NameOfBox(L, box) : nullptr;
    return name ? name->c_str() : nullptr;
}

}  // namespace lua::detail
