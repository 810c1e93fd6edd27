/*
 * Converts Lua tables into sfs objects and arrays and back, by recursion over the Lua stack. On
 * the way out FillObject and FillArray walk a table and call each other for nested tables; on the
 * way in PushObject and PushArray hand their values to PushValue, which calls them again for
 * nested containers. The public methods settle the table index and start at depth 1, and each
 * nested level gets depth + 1. The helpers report bad input by throwing and may leave values on
 * the stack, so the public methods that convert nested data put the top back.
 */
#include "server/RPCDataLuaExtension.h"

#include <cmath>
#include <stdexcept>

#include "app/LuaEngine.h"
#include "engine/Debug.h"
#include "lua/Stack.h"
#include "lua/State.h"
#include "server/RPCData.h"
#include "sfs/Data.h"

namespace Orv {

namespace {

// Restores the stack top on every way out, so an error midway leaves no debris.
struct StackKeeper {
    lua_State* L;
    int top;
    explicit StackKeeper(lua_State* l) : L(l), top(lua_gettop(l)) {}
    ~StackKeeper() { lua_settop(L, top); }
};

// Runs first at every level, before that level pushes anything. Four slots cover the largest need
// of one level: PushObject can hold its table, a key, a list and one list element at the same
// time. A nested container calls this again for its own four.
void Enter(lua_State* L, int depth) {
    if (depth > sfs::kMaxDepth)
        throw std::runtime_error("tables nested deeper than " + std::to_string(sfs::kMaxDepth) +
                                 " levels (or a table that holds itself)");
    if (!lua_checkstack(L, 4)) throw std::runtime_error("script stack overflow while converting a table");
}

// The runtime's integer conversion, with the range guarded: a number that no 32-bit integer
// holds would otherwise arrive as some other value.
int32_t ToInt32(lua_State* L, int idx) {
    // The fraction is cut toward zero before the range test, so 3.9 becomes 3 and 2147483647.5
    // still fits, while 2147483648 throws.
    const double t = std::trunc(lua_tonumber(L, idx));
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(t >= -2147483648.0 && t <= 2147483647.0)) throw std::runtime_error("number has no integer representation");
    return static_cast<int32_t>(t);
}

std::string StringAt(lua_State* L, int idx) {
    size_t n = 0;
    // The length comes from Lua, so zero bytes inside the string survive. lua_tolstring also turns
    // a number into a string in its stack slot, so a caller that still needs the number must pass
    // a copy.
    const char* s = lua_tolstring(L, idx, &n);
    return std::string(s, n);
}

void FillObject(lua_State* L, int table, sfs::SFSObject& object, int depth);
void FillArray(lua_State* L, int table, int size, sfs::SFSArray& array, int depth);

// The key of the pair on the stack (key at -2) as text; a number key from a copy, so that the
// traversal's own key stays a number.
std::string KeyText(lua_State* L) {
    const int t = lua_type(L, -2);
    if (t == LUA_TSTRING) return StringAt(L, -2);
    if (t == LUA_TNUMBER) {
        lua_pushvalue(L, -2);
        std::string s = StringAt(L, -1);
        lua_pop(L, 1);
        return s;
    }
    // FillObject asks for the key before it looks at the value, so a boolean or table key throws
    // even when its value would have been skipped.
    throw std::runtime_error(std::string("a ") + lua_typename(L, t) + " key cannot name an entry of a server object");
}

// `table` must be an absolute index, because the key and value pushed here move the top. Entries
// go straight into `object`, so those converted before an error stay in it.
void FillObject(lua_State* L, int table, sfs::SFSObject& object, int depth) {
    Enter(L, depth);
    lua_pushnil(L);
    while (lua_next(L, table)) {
        const int value = lua_gettop(L);
        // A number key is stored as text: key 10 becomes "10", the same name that the string key
        // "10" gives, and it comes back from PushObject as a string.
        std::string key = KeyText(L);
        switch (lua_type(L, value)) {
        case LUA_TBOOLEAN: object.PutBool(std::move(key), lua_toboolean(L, value) != 0); break;
        case LUA_TNUMBER:
            try {
                object.PutInt(std::move(key), ToInt32(L, value));
            } catch (const std::runtime_error& e) {
                // `key` may already have been moved from when the conversion throws, so its text
                // is read again from the stack. Turning a number key into a string there does no
                // harm, since the throw ends the traversal.
                throw std::runtime_error(std::string(e.what()) + " (key '" + StringAt(L, -2) + "')");
            }
            break;
        case LUA_TSTRING: object.PutUtfString(std::move(key), StringAt(L, value)); break;
        case LUA_TTABLE: {
            const int length = static_cast<int>(lua_objlen(L, value));
            // A nested table with a sequence part becomes an array, and only its elements 1 to
            // length are sent: {1, 2, x = 3} gives two elements and drops x. A length of 0 gives
            // an object, so an empty table is sent as an empty object, not as an empty array.
            if (length != 0) {
                auto array = sfs::SFSArray::NewInstance();
                object.PutSFSArray(std::move(key), array);
                FillArray(L, value, length, *array, depth + 1);
            } else {
                auto inner = sfs::SFSObject::NewInstance();
                object.PutSFSObject(std::move(key), inner);
                FillObject(L, value, *inner, depth + 1);
            }
            break;
        }
        case LUA_TUSERDATA: {
            int64_t v;
            try {
                // Read before `key` is moved into PutLong, so that the message below can still
                // name it.
                v = lua::detail::ReadInt64(L, value);
            } catch (const std::exception&) {
                throw std::runtime_error("the value of key '" + key + "' is a userdata but not an int64");
            }
            object.PutLong(std::move(key), v);
            break;
        }
        default: break;  // nil, light userdata, function, thread: no entry
        }
        // Drops the value and anything above it but keeps the key, which lua_next needs to find
        // the next pair.
        lua_settop(L, value - 1);
    }
}

// Reads slots 1 to `size` without metamethods and appends what it can convert. As in FillObject,
// `table` must be an absolute index.
void FillArray(lua_State* L, int table, int size, sfs::SFSArray& array, int depth) {
    Enter(L, depth);
    for (int n = 1; n <= size; ++n) {
        lua_rawgeti(L, table, n);
        const int value = lua_gettop(L);
        switch (lua_type(L, value)) {
        case LUA_TBOOLEAN: array.AddBool(lua_toboolean(L, value) != 0); break;
        case LUA_TNUMBER:
            try {
                array.AddInt(ToInt32(L, value));
            } catch (const std::runtime_error& e) {
                throw std::runtime_error(std::string(e.what()) + " (element " + std::to_string(n) + ")");
            }
            break;
        case LUA_TSTRING: array.AddText(StringAt(L, value)); break;
        case LUA_TTABLE: {
            const int length = static_cast<int>(lua_objlen(L, value));
            if (length != 0) {
                auto inner = sfs::SFSArray::NewInstance();
                array.AddSFSArray(inner);
                FillArray(L, value, length, *inner, depth + 1);
            } else {
                auto inner = sfs::SFSObject::NewInstance();
                array.AddSFSObject(inner);
                FillObject(L, value, *inner, depth + 1);
            }
            break;
        }
        case LUA_TUSERDATA:
            // Not an int64: the element is left out.
            try {
                array.AddLong(lua::detail::ReadInt64(L, value));
            } catch (const std::exception&) {
            }
            break;
        // Nothing is appended for nil, a function or a thread, so later elements move up: slots 1,
        // nil, 3 give an array of two.
        default: break;
        }
        lua_settop(L, value - 1);
    }
}

void PushObject(lua_State* L, const sfs::SFSObject& object, int depth);
void PushArray(lua_State* L, const sfs::SFSArray& array, int depth);

// Leaves one new table on the stack. `push` must push exactly one value per item, which
// lua_rawseti then pops into slot i + 1, as Lua sequences start at 1.
template <class V, class F>
void PushList(lua_State* L, const std::vector<V>& items, F push) {
    lua_createtable(L, static_cast<int>(items.size()), 0);
    for (size_t i = 0; i < items.size(); ++i) {
        push(items[i]);
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
}

// Pushes exactly one value whatever the type. PushObject and PushArray depend on this, because
// they store the top of the stack right after the call.
void PushValue(lua_State* L, const sfs::SFSDataWrapper& v, int depth) {
    using T = sfs::SFSDataType;
    switch (v.type) {
    case T::NULL_: lua_newtable(L); return;  // a received null reads as an empty table, never nil
    case T::BOOL: lua_pushboolean(L, *v.As<bool>()); return;
    case T::BYTE: case T::SHORT: case T::INT: case T::LONG:
        // All four integer widths are held as int64_t in the wrapper and reach the script as plain
        // numbers. A LONG therefore does not come back as the int64 userdata that FillObject turns
        // into a long.
        lua_pushnumber(L, static_cast<lua_Number>(*v.As<int64_t>()));
        return;
    case T::FLOAT: lua_pushnumber(L, *v.As<float>()); return;
    case T::DOUBLE: lua_pushnumber(L, *v.As<double>()); return;
    case T::UTF_STRING: case T::TEXT: {
        const std::string& s = *v.As<std::string>();
        lua_pushlstring(L, s.data(), s.size());
        return;
    }
    case T::BYTE_ARRAY: {  // the bytes as they are: UTF-8 is the default encoding
        const auto& b = *v.As<std::vector<uint8_t>>();
        lua_pushlstring(L, reinterpret_cast<const char*>(b.data()), b.size());
        return;
    }
    case T::BOOL_ARRAY: {
        const auto& a = *v.As<std::vector<bool>>();
        lua_createtable(L, static_cast<int>(a.size()), 0);
        for (size_t i = 0; i < a.size(); ++i) {
            lua_pushboolean(L, a[i]);
            lua_rawseti(L, -2, static_cast<int>(i + 1));
        }
        return;
    }
    case T::SHORT_ARRAY: PushList(L, *v.As<std::vector<int16_t>>(), [&](int16_t x) { lua_pushnumber(L, x); }); return;
    case T::INT_ARRAY: PushList(L, *v.As<std::vector<int32_t>>(), [&](int32_t x) { lua_pushnumber(L, x); }); return;
    case T::LONG_ARRAY:
        PushList(L, *v.As<std::vector<int64_t>>(), [&](int64_t x) { lua_pushnumber(L, static_cast<lua_Number>(x)); });
        return;
    case T::FLOAT_ARRAY: PushList(L, *v.As<std::vector<float>>(), [&](float x) { lua_pushnumber(L, x); }); return;
    case T::DOUBLE_ARRAY: PushList(L, *v.As<std::vector<double>>(), [&](double x) { lua_pushnumber(L, x); }); return;
    case T::UTF_STRING_ARRAY:
        PushList(L, *v.As<std::vector<std::string>>(), [&](const std::string& s) { lua_pushlstring(L, s.data(), s.size()); });
        return;
    // Only nested containers go one level deeper; the typed lists above cannot nest and need no
    // depth check.
    case T::SFS_ARRAY: PushArray(L, **v.As<std::shared_ptr<sfs::SFSArray>>(), depth + 1); return;
    case T::SFS_OBJECT: PushObject(L, **v.As<std::shared_ptr<sfs::SFSObject>>(), depth + 1); return;
    case T::CLASS: break;  // never decoded
    }
    // Reached when no case returned; the empty table keeps the promise of one pushed value.
    lua_newtable(L);
}

void PushObject(lua_State* L, const sfs::SFSObject& object, int depth) {
    Enter(L, depth);
    lua_createtable(L, 0, static_cast<int>(object.Size()));
    for (const auto& [key, value] : object.Entries()) {
        lua_pushlstring(L, key.data(), key.size());
        PushValue(L, value, depth);
        // Pops the key and the value, so the new table is on top again for the next entry.
        lua_rawset(L, -3);
    }
}

void PushArray(lua_State* L, const sfs::SFSArray& array, int depth) {
    Enter(L, depth);
    const auto& items = array.Items();
    lua_createtable(L, static_cast<int>(items.size()), 0);
    for (size_t i = 0; i < items.size(); ++i) {
        PushValue(L, items[i], depth);
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
}

int TopTable(lua_State* L, int tableIndex) {
    // Turns a relative index into an absolute one, which stays right while the helpers push. With
    // five values on the stack, -1 becomes 5 and -6 becomes 0, which is refused as "no value"; so
    // is 0 on an empty stack.
    const int idx = tableIndex == 0 ? lua_gettop(L) : (tableIndex < 0 ? lua_gettop(L) + tableIndex + 1 : tableIndex);
    if (idx <= 0 || !lua_istable(L, idx))
        throw std::runtime_error(std::string("table expected, got ") + (idx > 0 ? luaL_typename(L, idx) : "no value"));
    return idx;
}

}  // namespace

void RPCDataLuaExtension::FromTable(RPCData& data, lua_State* L, int tableIndex) {
    const int table = TopTable(L, tableIndex);
    // A top-level sequence is refused without an error and the earlier send data stays in place.
    // An empty table passes and gives an empty object.
    if (lua_objlen(L, table) != 0) {
        engine::Debug::LogWarning("The send data can not array");
        return;
    }
    StackKeeper keep(L);
    auto object = sfs::SFSObject::NewInstance();
    FillObject(L, table, *object, 1);
    data.m_sendData = object;  // only once the whole table converted
}

lua::TableRef RPCDataLuaExtension::ToTable(RPCData& data) {
    lua::State* state = LuaEngine::Instance()->LuaState();
    lua_State* L = state ? state->L() : nullptr;
    if (!L) throw std::runtime_error("RPCData.ToTable: the script host is not running");
    StackKeeper keep(L);
    if (!data.m_recvData) {
        engine::Debug::LogWarning("RPCData recvData is null, cmd=" + data.m_cmd.value_or(""));
        lua_newtable(L);
    } else {
        PushObject(L, *data.m_recvData, 1);
    }
    // The reference is built while the table is still on the stack; `keep` removes the table only
    // afterwards, when the locals are destroyed.
    return lua::TableRef(lua::detail::CellFor(L, -1));
}

// Adds to an object that the caller owns, so unlike FromTable an error midway leaves the entries
// converted so far in it.
void RPCDataLuaExtension::ToSFSObject(RPCData*, lua_State* L, int tableIndex, sfs::SFSObject& object) {
    const int table = TopTable(L, tableIndex);
    StackKeeper keep(L);
    FillObject(L, table, object, 1);
}

// `size` is the caller's and is not compared with the table's length. Slots past the end read as
// nil and add nothing.
void RPCDataLuaExtension::ToSFSArray(RPCData*, lua_State* L, int size, sfs::SFSArray& array) {
    const int table = TopTable(L, 0);
    StackKeeper keep(L);
    FillArray(L, table, size, array, 1);
}

void RPCDataLuaExtension::SFSObjectToTable(RPCData*, lua_State* L, const sfs::SFSObject& object) {
    // StackKeeper would not do here, since on success the new table must stay on top. Only a throw
    // restores the old top and removes half-built tables.
    const int top = lua_gettop(L);
    try {
        PushObject(L, object, 1);
    } catch (...) {
        lua_settop(L, top);
        throw;
    }
}

void RPCDataLuaExtension::SFSArrayToTable(RPCData*, lua_State* L, const sfs::SFSArray& array) {
    const int top = lua_gettop(L);
    try {
        PushArray(L, array, 1);
    } catch (...) {
        lua_settop(L, top);
        throw;
    }
}

// The list is flat, so Enter serves here to reserve stack room: PushList needs one slot for the
// table and one for the current element.
void RPCDataLuaExtension::Int32ArrayToTable(RPCData*, lua_State* L, const std::vector<int32_t>& array) {
    Enter(L, 1);
    PushList(L, array, [&](int32_t x) { lua_pushnumber(L, x); });
}

void RPCDataLuaExtension::StringArrayToTable(RPCData*, lua_State* L, const std::vector<std::string>& array) {
    Enter(L, 1);
    PushList(L, array, [&](const std::string& s) { lua_pushlstring(L, s.data(), s.size()); });
}

void RPCDataLuaExtension::Int64ArrayToTable(RPCData*, lua_State* L, const std::vector<int64_t>& array) {
    Enter(L, 1);
    PushList(L, array, [&](int64_t x) { lua_pushnumber(L, static_cast<lua_Number>(x)); });
}

void RPCDataLuaExtension::DoubleArrayToTable(RPCData*, lua_State* L, const std::vector<double>& array) {
    Enter(L, 1);
    PushList(L, array, [&](double x) { lua_pushnumber(L, x); });
}

}  // namespace Orv
