/*
 * Publishes FileDeleter to Lua scripts: Create is bound without an object, the other functions
 * work on one, and Error can be both read and written through its accessor pair.
 */
#include "files/FileDeleter.h"
#include "lua/Bind.h"
#include "scripting/Wraps.h"

using Orv::FileDeleter;

void Orv_FileDeleterWrap::Register(lua::Registrar& r) {
    r.BeginClass<FileDeleter>("FileDeleter");
    r.RegFunction("Create", lua::Function<&FileDeleter::Create>);
    r.RegFunction("Open", lua::Method<&FileDeleter::Open>);
    r.RegFunction("AsynHandleFile", lua::Method<&FileDeleter::AsynHandleFile>);
    r.RegFunction("SyncHandleFile", lua::Method<&FileDeleter::SyncHandleFile>);
    r.RegVar("Error", lua::Getter<&FileDeleter::GetError>, lua::Setter<&FileDeleter::SetError>);
    r.EndClass();
}
