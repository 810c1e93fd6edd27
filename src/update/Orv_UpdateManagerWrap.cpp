/*
 * Registers UpdateManager with Lua: first its methods, then its variables, then a constructor
 * function for its callback type. Each entry ties a script name to a C++ member at compile time,
 * so a wrong member fails to build, while a changed name string shows up only when a script uses
 * it.
 */
#include "lua/Bind.h"
#include "scripting/DelegateFactory.h"
#include "scripting/Wraps.h"
#include "update/UpdateManager.h"

using Orv::UpdateManager;

void Orv_UpdateManagerWrap::Register(lua::Registrar& r) {
    r.BeginClass<UpdateManager>("UpdateManager");
    // Goes through the class's own New function by way of lua::Factory, unlike bindings that call
    // a constructor with lua::Ctor.
    r.RegFunction("New", lua::New<lua::Factory<&UpdateManager::New>>);
    r.RegFunction("Init", lua::Method<&UpdateManager::Init>);
    r.RegFunction("CheckBackup", lua::Method<&UpdateManager::CheckBackup>);
    r.RegFunction("ParseFromBundle", lua::Method<&UpdateManager::ParseFromBundle>);
    r.RegFunction("ParseFromWritable", lua::Method<&UpdateManager::ParseFromWritable>);
    r.RegFunction("ParseFromTemp", lua::Method<&UpdateManager::ParseFromTemp>);
    r.RegFunction("BundleDiffWritable", lua::Method<&UpdateManager::BundleDiffWritable>);
    r.RegFunction("ZipBundleDiffWritable", lua::Method<&UpdateManager::ZipBundleDiffWritable>);
    r.RegFunction("DifferentInfo", lua::Method<&UpdateManager::DifferentInfo>);
    r.RegFunction("DeleteInvalidInUpdate", lua::Method<&UpdateManager::DeleteInvalidInUpdate>);
    r.RegFunction("CleanPersistentData", lua::Method<&UpdateManager::CleanPersistentData>);
    r.RegFunction("PathFromUpdate", lua::Method<&UpdateManager::PathFromUpdate>);
    r.RegFunction("PathFromTemp", lua::Method<&UpdateManager::PathFromTemp>);
    r.RegFunction("PathFromBackup", lua::Method<&UpdateManager::PathFromBackup>);
    r.RegFunction("PathFromZipUpdate", lua::Method<&UpdateManager::PathFromZipUpdate>);
    r.RegFunction("ParseZipVersion", lua::Method<&UpdateManager::ParseZipVersion>);
    r.RegFunction("ToZipVersion", lua::Method<&UpdateManager::ToZipVersion>);
    r.RegFunction("Clean", lua::Method<&UpdateManager::Clean>);
    r.RegFunction("PostUpdateFinish", lua::Method<&UpdateManager::PostUpdateFinish>);
    r.RegFunction("Operate", lua::Method<&UpdateManager::Operate>);
    // This and the next three have no setter, so a script can read them but not put another object
    // in their place.
    r.RegVar("Instance", lua::Getter<&UpdateManager::Instance>, nullptr);
    r.RegVar("FromBundle", lua::Getter<&UpdateManager::FromBundle>, nullptr);
    r.RegVar("FromWritable", lua::Getter<&UpdateManager::FromWritable>, nullptr);
    r.RegVar("Final", lua::Getter<&UpdateManager::Final>, nullptr);
    // From here to SilentUpdateDirectory the variables can be both read and assigned by scripts.
    r.RegVar("IsFromLastUpdate", lua::Getter<&UpdateManager::IsFromLastUpdate>, lua::Setter<&UpdateManager::IsFromLastUpdate>);
    r.RegVar("ZipVersion", lua::Getter<&UpdateManager::ZipVersion>, lua::Setter<&UpdateManager::ZipVersion>);
    // Lua names are case-sensitive, so scripts must use this lower-case spelling.
    r.RegVar("threadCount", lua::Getter<&UpdateManager::threadCount>, lua::Setter<&UpdateManager::threadCount>);
    // Has a getter as well as a setter, so a script can read the present callback before replacing
    // it.
    r.RegVar("OnPostUpdateFinishCallback", lua::Getter<&UpdateManager::OnPostUpdateFinishCallback>,
             lua::Setter<&UpdateManager::OnPostUpdateFinishCallback>);
    // The directory and name settings are bound as plain read-write pairs; a script that changes
    // one gets no extra step from this binding.
    r.RegVar("UpdateDirectory", lua::Getter<&UpdateManager::UpdateDirectory>, lua::Setter<&UpdateManager::UpdateDirectory>);
    r.RegVar("TempDirectory", lua::Getter<&UpdateManager::TempDirectory>, lua::Setter<&UpdateManager::TempDirectory>);
    r.RegVar("UpdateBackupDirectory", lua::Getter<&UpdateManager::UpdateBackupDirectory>,
             lua::Setter<&UpdateManager::UpdateBackupDirectory>);
    r.RegVar("ManifestName", lua::Getter<&UpdateManager::ManifestName>, lua::Setter<&UpdateManager::ManifestName>);
    r.RegVar("ZipUpdateDirectory", lua::Getter<&UpdateManager::ZipUpdateDirectory>,
             lua::Setter<&UpdateManager::ZipUpdateDirectory>);
    r.RegVar("ZipUpdateName", lua::Getter<&UpdateManager::ZipUpdateName>, lua::Setter<&UpdateManager::ZipUpdateName>);
    r.RegVar("SilentUpdateDirectory", lua::Getter<&UpdateManager::SilentUpdateDirectory>,
             lua::Setter<&UpdateManager::SilentUpdateDirectory>);
    // The Full paths are read-only here; scripts influence the manager through the writable
    // settings above.
    r.RegVar("FullUpdatePath", lua::Getter<&UpdateManager::FullUpdatePath>, nullptr);
    r.RegVar("FullUpdateBackupPath", lua::Getter<&UpdateManager::FullUpdateBackupPath>, nullptr);
    r.RegVar("FullZipUpdatePath", lua::Getter<&UpdateManager::FullZipUpdatePath>, nullptr);
    r.RegVar("FullSilentUpdatePath", lua::Getter<&UpdateManager::FullSilentUpdatePath>, nullptr);
    // Makes a callback object of the OnPostUpdateFinish type; the variable that holds one is
    // OnPostUpdateFinishCallback, and PostUpdateFinish is a method, so the three similar names are
    // not interchangeable.
    r.RegFunction("OnPostUpdateFinish", Orv::ConstructCallback<UpdateManager::OnPostUpdateFinish>);
    r.EndClass();
}
