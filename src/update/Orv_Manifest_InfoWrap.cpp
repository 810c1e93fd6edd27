/*
 * Registers Manifest::Info with Lua, with its fields readable and writable; changing Hash does not
 * re-key the entry, because InfoTable stores its own copy of the key.
 */
#include "lua/Bind.h"
#include "scripting/Wraps.h"
#include "update/Manifest.h"

using Info = Orv::Manifest::Info;

void Orv_Manifest_InfoWrap::Register(lua::Registrar& r) {
    r.BeginClass<Info>("Info");
    r.RegFunction("New", lua::New<lua::Ctor<Info>>);
    r.RegVar("Path", lua::Getter<&Info::Path>, lua::Setter<&Info::Path>);
    r.RegVar("Hash", lua::Getter<&Info::Hash>, lua::Setter<&Info::Hash>);
    r.RegVar("Size", lua::Getter<&Info::Size>, lua::Setter<&Info::Size>);
    r.EndClass();
}
