#include "LuaGridCell.h"

namespace Orv {

lua::FunctionRef LuaGridCell::g_createFunction;

void LuaGridCell::CleanFunction() { g_createFunction = lua::FunctionRef(); }

}  // namespace Orv
