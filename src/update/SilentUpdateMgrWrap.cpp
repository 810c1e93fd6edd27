#include "lua/Bind.h"
#include "scripting/DelegateFactory.h"
#include "scripting/Wraps.h"
#include "update/SilentUpdateMgr.h"

void SilentUpdateMgrWrap::Register(lua::Registrar& r) {
    r.BeginClass<SilentUpdateMgr>("SilentUpdateMgr");
    r.RegFunction("New", lua::New<lua::Factory<&SilentUpdateMgr::New>>);
    r.RegFunction("Init", lua::Method<&SilentUpdateMgr::Init>);
    r.RegFunction("Ready", lua::Method<&SilentUpdateMgr::Ready>);
    r.RegFunction("CanUpdate", lua::Method<&SilentUpdateMgr::CanUpdate>);
    r.RegFunction("IsFinish", lua::Method<&SilentUpdateMgr::IsFinish>);
    r.RegFunction("StartUpdate", lua::Method<&SilentUpdateMgr::StartUpdate>);
    r.RegFunction("WaitUpdate", lua::Method<&SilentUpdateMgr::WaitUpdate>);
    r.RegFunction("Stop", lua::Method<&SilentUpdateMgr::Stop>);
    r.RegVar("Instance", lua::Getter<&SilentUpdateMgr::Instance>, nullptr);
    r.RegVar("Version", lua::Getter<&SilentUpdateMgr::Version>, nullptr);
    r.RegVar("threadCount", lua::Getter<&SilentUpdateMgr::threadCount>, lua::Setter<&SilentUpdateMgr::threadCount>);
    r.RegVar("mOpenWaitCallBack", lua::Getter<&SilentUpdateMgr::mOpenWaitCallBack>,
             lua::Setter<&SilentUpdateMgr::mOpenWaitCallBack>);
    r.RegVar("mGetProgressCallBack", lua::Getter<&SilentUpdateMgr::mGetProgressCallBack>,
             lua::Setter<&SilentUpdateMgr::mGetProgressCallBack>);
    r.RegVar("mEndWaitCallBack", lua::Getter<&SilentUpdateMgr::mEndWaitCallBack>,
             lua::Setter<&SilentUpdateMgr::mEndWaitCallBack>);
    r.RegFunction("OpenWaitCallBack", Orv::ConstructCallback<SilentUpdateMgr::OpenWaitCallBack>);
    r.RegFunction("GetProgressCallBack", Orv::ConstructCallback<SilentUpdateMgr::GetProgressCallBack>);
    r.RegFunction("EndWaitCallBack", Orv::ConstructCallback<SilentUpdateMgr::EndWaitCallBack>);
    r.EndClass();
}
