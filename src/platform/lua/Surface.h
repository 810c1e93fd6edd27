#pragma once
// The script surface of a state as registered: one row per member of every registered class and
// of every module that holds registered functions or constants, read from the live tables.
//
// Kinds: "function" (instance member, takes self), "static", "callback" (a callback-type
// constructor), "get" (read-only variable), "getset" (read-write), "set" (write-only),
// "const" (constant), and "unknown" for a function whose kind was not stated at registration
// or that was put there by a script.
// The bridge's own class entries (__index, __newindex, __gc) are not members.
#include <string>
#include <vector>

#include "lua/Lua.h"

namespace lua {

struct SurfaceRow {
    std::string place;   // the module path holding the table: "_G", "Orv", "Orv.Manifest", ...
    std::string owner;   // the class (or module) table's name in it
    std::string member;
    std::string kind;
    bool isClass = false;  // the owner is a registered class
};

// Sorted by place, owner and member.
std::vector<SurfaceRow> DescribeSurface(lua_State* L);

}  // namespace lua
