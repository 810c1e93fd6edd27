// Conversions of plain values, the type-error texts, and the error guard's raise.
#include <cxxabi.h>

#include <atomic>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <typeindex>
#include <unordered_map>

#include "lua/Guard.h"
#include "lua/Opaque.h"
#include "lua/Stack.h"
#include "lua/StateData.h"

namespace lua::detail {

// Type descriptions -----------------------------------------------------------------------------

namespace {
// Carries plain values between C++ and the Lua stack, and keeps a process-wide registry of type
// ids and dynamic types. Readers check the slot's Lua type and report a mismatch through
// ThrowTypeError; the guard catches that ArgError, then calls PushErrorMessage and RaiseError in
// that order. Small float structs travel as tables keyed by field name, with kShapes driving both
// PushValue and ReadValue.
std::atomic<uint32_t> g_nextTypeId{0};

// The function-local static is built on the first call, so types noted during static
// initialisation find the map ready in whatever order source files initialise.
std::unordered_map<std::type_index, const TypeInfo*>& DynamicTypes() {
    static std::unordered_map<std::type_index, const TypeInfo*> types;
    return types;
}
}  // namespace

// Relaxed order is enough because callers need only a distinct number. Ids count up from 0, which
// lets ClassName index a state's class list with them.
uint32_t NextTypeId() { return g_nextTypeId.fetch_add(1, std::memory_order_relaxed); }

void NoteDynamicType(const std::type_info& type, const TypeInfo* info) { DynamicTypes()[type] = info; }

const TypeInfo* FindDynamicType(const std::type_info& type) {
    auto it = DynamicTypes().find(type);
    return it == DynamicTypes().end() ? nullptr : it->second;
}

std::string Demangle(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    std::free(name);
    return out;
}

// The error guard -------------------------------------------------------------------------------

void PushErrorMessage(lua_State* L, const std::exception& e) {
    const char* what = e.what();
    lua_pushlstring(L, what, std::strlen(what));
}

// Expects the message on top of the stack, and neither call returns. An ArgError with a negative
// position also ends in the plain lua_error.
int RaiseError(lua_State* L, int argPosition) {
    if (argPosition > 0) return luaL_argerror(L, argPosition, lua_tostring(L, -1));
    return lua_error(L);
}

// Type errors -----------------------------------------------------------------------------------

std::string TypeNameAt(lua_State* L, int idx) {
    if (const ObjectBox* box = ToObjectBox(L, idx)) return IsNullObject(box) ? "nil" : ClassName(L, *box->type);
    if (ToBox<Int64Box>(L, idx, BoxKind::Int64)) return "int64";
    if (ToBox<Int64Box>(L, idx, BoxKind::UInt64)) return "uint64";
    if (ArrayBase* a = ToArray(L, idx)) return std::string(a->ElementName()) + "[]";
    if (const char* opaque = OpaqueTypeName(L, idx)) return opaque;
    if (lua_type(L, idx) == LUA_TNONE) return "no value";
    return luaL_typename(L, idx);
}

void ThrowTypeError(lua_State* L, int idx, const std::string& expected) {
    throw ArgError(idx, expected + " expected, got " + TypeNameAt(L, idx));
}

void ThrowNoInteger(int idx) { throw ArgError(idx, "number has no integer representation"); }

// Numbers and strings ---------------------------------------------------------------------------

double ReadNumberSlow(lua_State* L, int idx) { ThrowTypeError(L, idx, "number"); }

float NarrowToFloat(double d) {
    // Casting a finite double beyond float range is undefined, so it becomes an infinity of the
    // same sign: -1e300 gives minus infinity. NaN and infinities go through the plain cast.
    if (std::isfinite(d) && std::fabs(d) > FLT_MAX) return std::copysign(HUGE_VALF, static_cast<float>(d > 0 ? 1 : -1));
    return static_cast<float>(d);
}

std::string ReadString(lua_State* L, int idx) {
    const int t = lua_type(L, idx);
    if (t == LUA_TSTRING) {
        size_t n = 0;
        const char* s = lua_tolstring(L, idx, &n);
        return std::string(s, n);
    }
    if (t == LUA_TNUMBER) {
        // Convert a copy: lua_tolstring would turn the argument itself into a string.
        lua_pushvalue(L, idx);
        size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        std::string out(s, n);
        lua_pop(L, 1);
        return out;
    }
    if (t == LUA_TNIL || t == LUA_TNONE) return std::string();
    ThrowTypeError(L, idx, "string");
}

// The pointer belongs to the Lua string and lasts only while that string is referenced. A number
// is deliberately converted in place here, unlike in ReadString, so the slot itself keeps the new
// string alive.
const char* ReadCString(lua_State* L, int idx) {
    const int t = lua_type(L, idx);
    if (t == LUA_TSTRING || t == LUA_TNUMBER) return lua_tostring(L, idx);
    if (t == LUA_TNIL || t == LUA_TNONE) return nullptr;
    ThrowTypeError(L, idx, "string");
}

// Value classes ---------------------------------------------------------------------------------

namespace {

struct ValueShape {
    const char* name;
    int count;
    const char* fields[4];
    float defaults[4];
};

// Indexed by the numeric value of ValueKind, so the rows must stay in the enum's order.
constexpr ValueShape kShapes[] = {
    {"Vector2", 2, {"x", "y"}, {0, 0}},
    {"Vector3", 3, {"x", "y", "z"}, {0, 0, 0}},
    {"Vector4", 4, {"x", "y", "z", "w"}, {0, 0, 0, 0}},
    {"Quaternion", 4, {"x", "y", "z", "w"}, {0, 0, 0, 1}},
    {"Color", 4, {"r", "g", "b", "a"}, {0, 0, 0, 1}},
    {"Rect", 4, {"x", "y", "width", "height"}, {0, 0, 0, 0}},
};

}  // namespace

void PushValue(lua_State* L, ValueKind kind, const float* c) {
    const ValueShape& shape = kShapes[static_cast<int>(kind)];
    lua_createtable(L, 0, shape.count);
    for (int i = 0; i < shape.count; ++i) {
        lua_pushnumber(L, static_cast<double>(c[i]));
        lua_setfield(L, -2, shape.fields[i]);
    }
    const int meta = Data(L)->valueMeta[static_cast<int>(kind)];
    // Attached after the fields are written, so a __newindex in the metatable cannot intercept
    // them.
    if (meta != LUA_NOREF) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, meta);
        lua_setmetatable(L, -2);
    }
}

void ReadValue(lua_State* L, int idx, ValueKind kind, float* c) {
    const ValueShape& shape = kShapes[static_cast<int>(kind)];
    if (!lua_istable(L, idx)) ThrowTypeError(L, idx, shape.name);
    // The pushes below would shift a relative index: with five values on the stack, -1 becomes 5.
    if (idx < 0) idx = lua_gettop(L) + 1 + idx;
    for (int i = 0; i < shape.count; ++i) {
        lua_pushstring(L, shape.fields[i]);
        // A raw read skips __index, so an absent field takes its default: {x=1} read as a
        // Quaternion gives 1, 0, 0, 1.
        lua_rawget(L, idx);
        const int t = lua_type(L, -1);
        c[i] = t == LUA_TNUMBER ? NarrowToFloat(lua_tonumber(L, -1)) : shape.defaults[i];
        lua_pop(L, 1);
        if (t != LUA_TNUMBER && t != LUA_TNIL)
            throw ArgError(idx, std::string(shape.name) + " expected, got a table whose '" + shape.fields[i] + "' is a " + lua_typename(L, t));
    }
}

bool IsValue(lua_State* L, int idx, ValueKind kind) {
    if (!lua_istable(L, idx)) return false;
    const int meta = Data(L)->valueMeta[static_cast<int>(kind)];
    if (meta == LUA_NOREF) return true;  // before the start script: any table
    // Nothing is pushed when there is no metatable, so nothing needs popping.
    if (!lua_getmetatable(L, idx)) return false;
    lua_rawgeti(L, LUA_REGISTRYINDEX, meta);
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same;
}

}  // namespace lua::detail
