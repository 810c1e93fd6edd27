#pragma once
// The LuaJIT C API as every file of the bridge sees it (lua.hpp wraps the C headers in extern "C").
#include <luajit-2.1/lua.hpp>
