// Array objects: framework arrays as scripts see them. Indexing is 0-based, as in the framework;
// arr.Length and #arr give the element count, arr:ToTable() a 1-based script table and, for a
// byte array, arr:ToBytes() a string of the bytes.
#include <new>

#include "lua/Guard.h"
#include "lua/StateData.h"

namespace lua::detail {

namespace {

// Puts framework arrays into Lua as full userdata whose box shares ownership of the array.
// InstallArrays builds their one metatable and keeps its registry reference in StateData, so it
// must run before PushArray, which attaches that table. The metamethod bodies fetch the array
// through SelfArray and report failure by throwing, so they are registered through Guarded.
ArrayBase& SelfArray(lua_State* L) {
    ArrayBase* a = ToArray(L, 1);
    if (!a) ThrowTypeError(L, 1, "array");
    return *a;
}

size_t ElementIndex(lua_State* L, const ArrayBase& a, int idx) {
    const double d = lua_tonumber(L, idx);
    // Compared as doubles before the cast, so negative, fractional, NaN and huge values are
    // rejected first. With length 3, index 2 passes, while 3, -1 and 1.5 throw.
    if (d != std::trunc(d) || d < 0 || d >= static_cast<double>(a.Length()))
        throw Error("array index " + ReadString(L, idx) + " out of range (length " + std::to_string(a.Length()) + ")");
    return static_cast<size_t>(d);
}

int ToTableBody(lua_State* L) {
    ArrayBase& a = SelfArray(L);
    const size_t n = a.Length();
    lua_createtable(L, static_cast<int>(n), 0);
    for (size_t i = 0; i < n; ++i) {
        a.PushAt(L, i);
        // Shifts to 1-based keys, element 0 going to key 1; the call pops the value, leaving the
        // table on top for the next round.
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

int ToBytesBody(lua_State* L) {
    ArrayBase& a = SelfArray(L);
    if (!a.Bytes()) throw Error(std::string("ToBytes needs a byte array, got ") + a.ElementName() + "[]");
    lua_pushlstring(L, reinterpret_cast<const char*>(a.Bytes()), a.Length());
    return 1;
}

int IndexBody(lua_State* L) {
    ArrayBase& a = SelfArray(L);
    // Tests the actual type, so the string "0" counts as a member name and yields nil.
    if (lua_type(L, 2) == LUA_TNUMBER) {
        a.PushAt(L, ElementIndex(L, a, 2));
        return 1;
    }
    // Null for keys such as tables or booleans, which then fall through to nil.
    const char* key = lua_tostring(L, 2);
    const std::string k = key ? key : "";
    if (k == "Length") lua_pushnumber(L, static_cast<double>(a.Length()));
    else if (k == "ToTable") PushSharedFunction(L, &Guarded<&ToTableBody>);
    else if (k == "ToBytes") PushSharedFunction(L, &Guarded<&ToBytesBody>);
    else lua_pushnil(L);
    return 1;
}

int NewIndexBody(lua_State* L) {
    ArrayBase& a = SelfArray(L);
    if (lua_type(L, 2) != LUA_TNUMBER) throw Error("array elements are set by number index");
    const size_t i = ElementIndex(L, a, 2);
    try {
        a.SetAt(L, i, 3);
    } catch (const ArgError& e) {
        // Only storing is inside the try, so a bad index keeps its own message.
        throw Error(std::string("cannot store in ") + a.ElementName() + "[]: " + e.what());
    }
    return 0;
}

int LenBody(lua_State* L) {
    lua_pushnumber(L, static_cast<double>(SelfArray(L).Length()));
    return 1;
}

int ToStringBody(lua_State* L) {
    ArrayBase& a = SelfArray(L);
    const std::string s = std::string(a.ElementName()) + "[" + std::to_string(a.Length()) + "]";
    lua_pushlstring(L, s.data(), s.size());
    return 1;
}

int Gc(lua_State* L) {
    // Lua frees the userdata memory without running C++ destructors, so the array share must be
    // dropped here. Afterwards ToArray returns null for this box.
    if (ArrayBox* box = ToBox<ArrayBox>(L, 1, BoxKind::Array)) box->array.reset();
    return 0;
}

void SetFn(lua_State* L, const char* name, lua_CFunction fn) {
    lua_pushcfunction(L, fn);
    lua_setfield(L, -2, name);
}

}  // namespace

void InstallArrays(lua_State* L, StateData& d) {
    lua_newtable(L);
    SetFn(L, "__index", &Guarded<&IndexBody>);
    SetFn(L, "__newindex", &Guarded<&NewIndexBody>);
    SetFn(L, "__len", &Guarded<&LenBody>);
    SetFn(L, "__tostring", &Guarded<&ToStringBody>);
    SetFn(L, "__gc", &Gc);
    d.arrayMeta = luaL_ref(L, LUA_REGISTRYINDEX);
}

void PushArray(lua_State* L, std::shared_ptr<ArrayBase> array) {
    if (!array) return lua_pushnil(L);
    void* mem = lua_newuserdata(L, sizeof(ArrayBox));
    // Constructed before the metatable is attached, so __gc can't meet an unbuilt box.
    new (mem) ArrayBox{{kBoxMagic, BoxKind::Array}, std::move(array)};
    lua_rawgeti(L, LUA_REGISTRYINDEX, Data(L)->arrayMeta);
    lua_setmetatable(L, -2);
}

ArrayBase* ToArray(lua_State* L, int idx) {
    ArrayBox* box = ToBox<ArrayBox>(L, idx, BoxKind::Array);
    return box ? box->array.get() : nullptr;
}

bool ReadBytes(lua_State* L, int idx, std::vector<uint8_t>& out) {
    // An exact type test, so numbers are not accepted as strings.
    if (lua_type(L, idx) == LUA_TSTRING) {
        size_t n = 0;
        const auto* s = reinterpret_cast<const uint8_t*>(lua_tolstring(L, idx, &n));
        out.assign(s, s + n);
        return true;
    }
    const ArrayBase* a = ToArray(L, idx);
    // On failure `out` keeps its previous contents.
    if (!a || !a->Bytes()) return false;
    out.assign(a->Bytes(), a->Bytes() + a->Length());
    return true;
}

}  // namespace lua::detail
