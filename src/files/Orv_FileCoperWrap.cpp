/*
 * Publishes FileCoper to Lua scripts as the class "FileCoper". Everything registered between
 * BeginClass and EndClass belongs to that class, and the quoted strings are the names scripts
 * call, so changing one breaks its callers. Create is bound without an object, while the
 * operations bound with lua::Method run on one.
 */
#include "files/FileCoper.h"
#include "lua/Bind.h"
#include "scripting/DelegateFactory.h"
#include "scripting/Wraps.h"

using Orv::FileCoper;

void Orv_FileCoperWrap::Register(lua::Registrar& r) {
    r.BeginClass<FileCoper>("FileCoper");
    r.RegFunction("Create", lua::Function<&FileCoper::Create>);
    r.RegFunction("Open", lua::Method<&FileCoper::Open>);
    r.RegFunction("AsynHandleFile", lua::Method<&FileCoper::AsynHandleFile>);
    r.RegFunction("SyncHandleFile", lua::Method<&FileCoper::SyncHandleFile>);
    r.RegFunction("AddIgnoreEntry", lua::Method<&FileCoper::AddIgnoreEntry>);
    r.RegFunction("Close", lua::Method<&FileCoper::Close>);
    r.RegFunction("Operate", lua::Method<&FileCoper::Operate>);
    r.RegVar("OnHandleFileProgressCallback", lua::Getter<&FileCoper::OnHandleFileProgressCallback>,
             lua::Setter<&FileCoper::OnHandleFileProgressCallback>);
    r.RegVar("OnHandleFileFinishCallback", lua::Getter<&FileCoper::OnHandleFileFinishCallback>,
             lua::Setter<&FileCoper::OnHandleFileFinishCallback>);
    r.RegVar("Error", lua::Getter<&FileCoper::GetError>, lua::Setter<&FileCoper::SetError>);
    r.RegVar("CleanDest", lua::Getter<&FileCoper::GetCleanDest>, lua::Setter<&FileCoper::SetCleanDest>);
    // The two callback types are registered inside the class too, so scripts reach their
    // constructors as members of FileCoper.
    r.RegFunction("OnFileCoperFinish", Orv::ConstructCallback<FileCoper::OnFileCoperFinish>);
    r.RegFunction("OnFileCoperProgress", Orv::ConstructCallback<FileCoper::OnFileCoperProgress>);
    r.EndClass();
}
