#include "lua/Bind.h"
#include "scripting/DelegateFactory.h"
#include "scripting/Wraps.h"
#include "update/UpdateManager.h"

using Orv::UpdateManager;

void Orv_UpdateManagerWrap::Register(lua::Registrar& r) {
    r.BeginClass<UpdateManager>("UpdateManager");
    r.RegFunction("PostUpdateFinish", lua::Method<&UpdateManager::PostUpdateFinish>);
    r.RegFunction("CleanPersistentData", lua::Method<&UpdateManager::CleanPersistentData>);
    r.RegVar("Instance", lua::Getter<&UpdateManager::Instance>, nullptr);
    r.RegVar("IsFromLastUpdate", lua::Getter<&UpdateManager::IsFromLastUpdate>, nullptr);
    r.RegVar("OnPostUpdateFinishCallback", lua::Getter<&UpdateManager::OnPostUpdateFinishCallback>,
             lua::Setter<&UpdateManager::OnPostUpdateFinishCallback>);
    r.RegFunction("OnPostUpdateFinish", Orv::ConstructCallback<UpdateManager::OnPostUpdateFinish>);
    r.EndClass();
}
