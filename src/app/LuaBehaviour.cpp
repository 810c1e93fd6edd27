#include "LuaBehaviour.h"

namespace Orv {

lua::FunctionRef LuaBehaviour::g_createFunction;

void LuaBehaviour::CleanFunction() { g_createFunction = lua::FunctionRef(); }

}  // namespace Orv
