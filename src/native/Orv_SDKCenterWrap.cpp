/*
 * Exposes the service registry to Lua as static functions, so scripts need no registry object to
 * reach a service. No constructor is registered, which leaves GetInstance as the source of the
 * registry.
 */
#include "lua/Bind.h"
#include "native/Account.h"
#include "native/Admob.h"
#include "native/GameAnalytics.h"
#include "native/GameVoice.h"
#include "native/LocalPush.h"
#include "native/RemotePush.h"
#include "native/SDKCenter.h"
#include "native/Share.h"
#include "scripting/Wraps.h"

using Orv::SDKCenter;

void Orv_SDKCenterWrap::Register(lua::Registrar& r) {
    r.BeginClass<SDKCenter>("SDKCenter");
    // The first call to this or to a service getter builds the registry and all its services.
    r.RegFunction("GetInstance", lua::Function<&SDKCenter::GetInstance>);
    r.RegFunction("GetAccount", lua::Function<&SDKCenter::GetAccount>);
    r.RegFunction("GetGameAnalytics", lua::Function<&SDKCenter::GetGameAnalytics>);
    r.RegFunction("GetLocalPush", lua::Function<&SDKCenter::GetLocalPush>);
    r.RegFunction("GetShare", lua::Function<&SDKCenter::GetShare>);
    r.RegFunction("GetGameVoice", lua::Function<&SDKCenter::GetGameVoice>);
    r.RegFunction("GetRemotePush", lua::Function<&SDKCenter::GetRemotePush>);
    r.RegFunction("GetAdmob", lua::Function<&SDKCenter::GetAdmob>);
    // Passing nil raises an error and leaves the current service in place.
    r.RegFunction("SetGameAnalytics", lua::Function<&SDKCenter::SetGameAnalytics>);
    r.EndClass();
}
