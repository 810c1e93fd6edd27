#pragma once
// Static operations that scripts reach by name rather than through a class table: framework
// code registers each under its type's name and its member name; the bridge module's
// Reflection.GetStaticMethod(type, member) hands scripts a function that calls it. Main thread
// only.
#include <string>

#include "lua/Lua.h"

namespace Orv {

class Reflection {
public:
    // Registers (or replaces) type.member.
    static void RegisterStatic(const std::string& type, const std::string& member, lua_CFunction fn);
    // Null when nothing is registered under that name.
    static lua_CFunction FindStatic(const std::string& type, const std::string& member);
};

}  // namespace Orv
