/*
 * Binds the SDK helper functions as a Lua static library, so scripts call them by library name and
 * there is no object to create.
 */
#include "lua/Bind.h"
#include "native/SDKHelp.h"
#include "scripting/Wraps.h"

using Orv::SDKHelp;

void Orv_SDKHelpWrap::Register(lua::Registrar& r) {
    r.BeginStaticLib("SDKHelp");
    r.RegFunction("CommitCustomEvent", lua::Function<&SDKHelp::CommitCustomEvent>);
    r.RegFunction("GetIOSVersion", lua::Function<&SDKHelp::GetIOSVersion>);
    r.RegFunction("LogEnable", lua::Function<&SDKHelp::LogEnable>);
    r.RegFunction("WatchInfo", lua::Function<&SDKHelp::WatchInfo>);
    r.EndStaticLib();
}
