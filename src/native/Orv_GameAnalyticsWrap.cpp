/*
 * Binds the analytics service as a Lua class whose calls, apart from New, run on an object.
 * Scripts get that object from New or from the SDKCenter registry, and the registry's can be
 * swapped through SDKCenter.SetGameAnalytics.
 */
#include "lua/Bind.h"
#include "native/GameAnalytics.h"
#include "scripting/Wraps.h"

using Orv::GameAnalytics;

void Orv_GameAnalyticsWrap::Register(lua::Registrar& r) {
    r.BeginClass<GameAnalytics>("GameAnalytics");
    // An object made here is not the shared one until it is handed to SDKCenter.SetGameAnalytics;
    // until then GetGameAnalytics keeps returning the registry's own.
    r.RegFunction("New", lua::New<lua::Ctor<GameAnalytics>>);
    r.RegFunction("Prepare", lua::Method<&GameAnalytics::Prepare>);
    r.RegFunction("GetOtherInfo", lua::Method<&GameAnalytics::GetOtherInfo>);
    r.RegFunction("SetOtherInfo", lua::Method<&GameAnalytics::SetOtherInfo>);
    r.RegFunction("CommitRoleRegister", lua::Method<&GameAnalytics::CommitRoleRegister>);
    r.RegFunction("CommitRoleInfo", lua::Method<&GameAnalytics::CommitRoleInfo>);
    r.RegFunction("CommitCoinUse", lua::Method<&GameAnalytics::CommitCoinUse>);
    r.RegFunction("CommitItemUse", lua::Method<&GameAnalytics::CommitItemUse>);
    r.RegFunction("RoleLevelUpgrade", lua::Method<&GameAnalytics::RoleLevelUpgrade>);
    r.RegFunction("RoleNameUpdate", lua::Method<&GameAnalytics::RoleNameUpdate>);
    r.RegFunction("CommitCustomEvent", lua::Method<&GameAnalytics::CommitCustomEvent>);
    r.RegFunction("CommitMissionBegin", lua::Method<&GameAnalytics::CommitMissionBegin>);
    r.RegFunction("CommitMissionEnd", lua::Method<&GameAnalytics::CommitMissionEnd>);
    r.RegFunction("CommitMissionFailed", lua::Method<&GameAnalytics::CommitMissionFailed>);
    r.RegFunction("CommitReward", lua::Method<&GameAnalytics::CommitReward>);
    r.EndClass();
}
