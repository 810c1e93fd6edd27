// RPCData with its table conversions. FromTable and ToTable are the scripts' members; the
// recursive steps keep their "state" position (any value, the calling state serves) and hand
// nothing back to the script. The game server's typed objects have no script class: they
// cross as opaque values named "Sfs.SFSObject" and "Sfs.SFSArray".
#include <stdexcept>

#include "lua/Bind.h"
#include "lua/Opaque.h"
#include "scripting/Wraps.h"
#include "server/RPCData.h"
#include "server/RPCDataLuaExtension.h"
#include "sfs/Data.h"

using Orv::RPCData;
using Orv::RPCDataLuaExtension;

// Both specialisations must stand before the first use that instantiates the template for these
// types, so they come ahead of the helpers below.
template <>
struct lua::OpaqueName<sfs::SFSObject> {
    static std::string Get() { return "Sfs.SFSObject"; }
};
template <>
struct lua::OpaqueName<sfs::SFSArray> {
    static std::string Get() { return "Sfs.SFSArray"; }
};

namespace {

using Object = lua::Opaque<sfs::SFSObject>;
// The accessors put the record's shared pointer in the opaque wrapper and take it out again, so
// script and record share one object, not a copy. Setting a wrapper with a null pointer clears the
// field.
Object GetSendData(RPCData& d) { return {d.m_sendData}; }
void SetSendData(RPCData& d, Object v) { d.m_sendData = std::move(v.ptr); }
Object GetRecvData(RPCData& d) { return {d.m_recvData}; }
void SetRecvData(RPCData& d, Object v) { d.m_recvData = std::move(v.ptr); }

// Adapts a table reference to the extension's FromTable, which wants a stack index: the table is
// pushed, and its index is then the current top.
void FromTable(RPCData& data, lua::TableRef table, lua_State* L) {
    if (!table) throw std::invalid_argument("RPCData.FromTable: table expected, got nil");
    table.PushValue(L);
    try {
        RPCDataLuaExtension::FromTable(data, L, lua_gettop(L));
    } catch (...) {
        // The pushed table has to come off on the failing path too, or the caller would find an
        // extra value on its stack.
        lua_pop(L, 1);
        throw;
    }
    lua_pop(L, 1);
}

// Reads the record from position 1 for the raw functions below, which get no receiver from the
// bridge, and turns a null into an error.
RPCData* Self(lua_State* L) {
    RPCData* data = lua::detail::ReadObject<RPCData>(L, 1);
    if (!data) throw std::invalid_argument("RPCData expected as the first argument");
    return data;
}

// Returns an owning pointer, so the object stays alive while a conversion step works on it. The
// text in `what` is used only for the nil error.
template <class T>
std::shared_ptr<T> Need(lua_State* L, int idx, const char* what) {
    auto v = lua::Traits<lua::Opaque<T>>::Check(L, idx).ptr;
    if (!v) throw std::invalid_argument(std::string(what) + " expected, got nil");
    return v;
}

// Stack layout: 1 is the record, 2 the ignored state, 3 the source table or nil, 4 the object to
// fill.
int ToSFSObject(lua_State* L) {
    RPCData* data = Self(L);
    auto object = Need<sfs::SFSObject>(L, 4, "Sfs.SFSObject");
    if (!lua_isnil(L, 3) && !lua_istable(L, 3)) throw std::invalid_argument("table or nil expected as the third argument");
    // Lua stack positions start at 1, so 0 can stand for "no table".
    RPCDataLuaExtension::ToSFSObject(data, L, lua_istable(L, 3) ? 3 : 0, *object);
    return 0;
}

// Position 3 holds the element count here, not a table; the array to fill is again at 4.
int ToSFSArray(lua_State* L) {
    RPCData* data = Self(L);
    const int size = lua::detail::ReadInteger<int32_t>(L, 3);
    auto array = Need<sfs::SFSArray>(L, 4, "Sfs.SFSArray");
    RPCDataLuaExtension::ToSFSArray(data, L, size, *array);
    return 0;
}

// The source object is at position 3, as this direction takes no table argument. The temporary
// pointer from Need lives until the full expression ends, so the reference outlasts the call.
int SFSObjectToTable(lua_State* L) {
    RPCDataLuaExtension::SFSObjectToTable(Self(L), L, *Need<sfs::SFSObject>(L, 3, "Sfs.SFSObject"));
    return 0;
}

int SFSArrayToTable(lua_State* L) {
    RPCDataLuaExtension::SFSArrayToTable(Self(L), L, *Need<sfs::SFSArray>(L, 3, "Sfs.SFSArray"));
    return 0;
}

// One body for the arrays of plain elements. Step is a template argument, not a parameter, so each
// instantiation still has the bare int(lua_State*) shape that lua::Raw is given.
template <class E, void (*Step)(RPCData*, lua_State*, const std::vector<E>&)>
int PlainArrayToTable(lua_State* L) {
    Step(Self(L), L, lua::Traits<std::vector<E>>::Check(L, 3));
    return 0;
}

}  // namespace

void Orv_RPCDataWrap::Register(lua::Registrar& r) {
    r.BeginClass<RPCData>("RPCData");
    r.RegFunction("New", lua::New<lua::Ctor<RPCData>>);
    r.RegVar("Cmd", lua::Getter<&RPCData::m_cmd>, lua::Setter<&RPCData::m_cmd>);
    // SendData and RecvData go through the accessors above because their types cross as opaque
    // values; the other fields bind directly.
    r.RegVar("SendData", lua::Getter<&GetSendData>, lua::Setter<&SetSendData>);
    r.RegVar("RecvData", lua::Getter<&GetRecvData>, lua::Setter<&SetRecvData>);
    r.RegVar("ErrorCode", lua::Getter<&RPCData::m_errorCode>, lua::Setter<&RPCData::m_errorCode>);
    r.RegVar("ErrorMessage", lua::Getter<&RPCData::m_errorMessage>, lua::Setter<&RPCData::m_errorMessage>);
    r.RegFunction("DumpRecvData", lua::Method<&RPCData::DumpRecvData>);
    r.RegFunction("FromTable", lua::Method<&FromTable>);
    r.RegFunction("ToTable", lua::Method<&RPCDataLuaExtension::ToTable>);
    // The raw functions take only a lua_State, so their signature does not show that they need a
    // record first; the member kind says it.
    r.RegFunction("ToSFSObject", lua::Raw<&ToSFSObject>, lua::MemberKind::Instance);
    r.RegFunction("ToSFSArray", lua::Raw<&ToSFSArray>, lua::MemberKind::Instance);
    r.RegFunction("SFSObjectToTable", lua::Raw<&SFSObjectToTable>, lua::MemberKind::Instance);
    r.RegFunction("SFSArrayToTable", lua::Raw<&SFSArrayToTable>, lua::MemberKind::Instance);
    r.RegFunction("Int32ArrayToTable", lua::Raw<&PlainArrayToTable<int32_t, &RPCDataLuaExtension::Int32ArrayToTable>>, lua::MemberKind::Instance);
    r.RegFunction("StringArrayToTable",
                  lua::Raw<&PlainArrayToTable<std::string, &RPCDataLuaExtension::StringArrayToTable>>, lua::MemberKind::Instance);
    r.RegFunction("Int64ArrayToTable", lua::Raw<&PlainArrayToTable<int64_t, &RPCDataLuaExtension::Int64ArrayToTable>>, lua::MemberKind::Instance);
    r.RegFunction("DoubleArrayToTable", lua::Raw<&PlainArrayToTable<double, &RPCDataLuaExtension::DoubleArrayToTable>>, lua::MemberKind::Instance);
    r.EndClass();
}
