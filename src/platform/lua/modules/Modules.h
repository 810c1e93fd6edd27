#pragma once
// The runtime modules the scripts load: "pb" (protocol buffers over libprotobuf's descriptor
// pool and dynamic messages), "struct" (binary pack and unpack), "lpeg", "cjson" and
// "cjson.safe", and the socket library's "socket.core" and "mime.core".
#include "lua/Lua.h"

namespace lua {

class State;

// Opens them the way the script host starts a runtime: "pb", "struct" and "lpeg" opened (a
// global of that name and package.loaded); "socket.core" and "mime.core" registered in
// package.preload, loaded on the first require; "cjson" and "cjson.safe" put directly into
// package.loaded. Throws lua::Error when an opener fails.
void OpenRuntimeModules(State& state);

// The openers of our own two modules, for hosts that open modules one by one.
int OpenPb(lua_State* L);
int OpenStruct(lua_State* L);

}  // namespace lua
