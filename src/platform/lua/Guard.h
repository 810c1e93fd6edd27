#pragma once
// The one error guard every native function of the bridge runs under. A C++ exception thrown by
// the body becomes a script error carrying its message (an ArgError becomes the runtime's
// standard argument error). The script error is raised only after the try block and the
// exception object are gone, so no C++ scope with a destructor is live when lua_error unwinds.
//
// Script errors raised by Lua API calls inside a body (a metamethod failing, out of memory) are
// not caught here: LuaJIT on x64 unwinds them through C++ frames running destructors, and the
// catch clauses below name std::exception only, so such an error passes through untouched.
#include <exception>

#include "lua/Error.h"
#include "lua/Lua.h"

namespace lua::detail {

void PushErrorMessage(lua_State* L, const std::exception& e);
int RaiseError(lua_State* L, int argPosition);  // raises the message on top of the stack

template <int (*Body)(lua_State*)>
int Guarded(lua_State* L) {
    int argPosition = 0;
    try {
        return Body(L);
    } catch (const ArgError& e) {
        argPosition = e.Position();
        PushErrorMessage(L, e);
    } catch (const std::exception& e) {
        PushErrorMessage(L, e);
    }
    return RaiseError(L, argPosition);
}

}  // namespace lua::detail

namespace lua {

// A hand-written native function (int f(lua_State*)) that may throw, under the guard.
template <int (*F)(lua_State*)>
inline constexpr lua_CFunction Raw = &detail::Guarded<F>;

}  // namespace lua
