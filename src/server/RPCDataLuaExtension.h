#pragma once
// Conversion between script tables and the game server's typed objects, on the script
// runtime's stack. FromTable and ToTable are for scripts; the rest are their recursive steps.
// Every step leaves the stacks it touches as it found them (SFSObjectToTable and the array
// steps add their one new table on top). Nesting is bounded by sfs::kMaxDepth, for cyclic
// tables as for deep ones: beyond it a script error, and nothing is stored.
#include <cstdint>
#include <string>
#include <vector>

#include "lua/Lua.h"
#include "lua/Ref.h"

namespace sfs {
class SFSObject;
class SFSArray;
}  // namespace sfs

namespace Orv {

class RPCData;

class RPCDataLuaExtension {
public:
    // data.SendData becomes a new object made from the table at `tableIndex` of L; a table with
    // a sequence part is refused with a warning.
    static void FromTable(RPCData& data, lua_State* L, int tableIndex);
    // A new table on the script host's state made from data.RecvData (an empty table, with a
    // warning, when there is none).
    static lua::TableRef ToTable(RPCData& data);

    // Fills the object from the table at `tableIndex` (0: the table on top of the stack).
    static void ToSFSObject(RPCData* data, lua_State* L, int tableIndex, sfs::SFSObject& object);
    // Appends elements 1 to size of the table on top of the stack.
    static void ToSFSArray(RPCData* data, lua_State* L, int size, sfs::SFSArray& array);
    // Push one new table.
    static void SFSObjectToTable(RPCData* data, lua_State* L, const sfs::SFSObject& object);
    static void SFSArrayToTable(RPCData* data, lua_State* L, const sfs::SFSArray& array);
    static void Int32ArrayToTable(RPCData* data, lua_State* L, const std::vector<int32_t>& array);
    static void StringArrayToTable(RPCData* data, lua_State* L, const std::vector<std::string>& array);
    static void Int64ArrayToTable(RPCData* data, lua_State* L, const std::vector<int64_t>& array);
    static void DoubleArrayToTable(RPCData* data, lua_State* L, const std::vector<double>& array);
};

}  // namespace Orv
