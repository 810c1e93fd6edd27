/*
 * Binds three native classes into Lua, each through its own Register, which opens the class on the
 * registrar, adds its functions and variables, and closes it again. Scripts wrap their functions
 * in the registered callback types, assign the results to the callback variables of an ad object,
 * and drive that object through its methods. AdInfo is bound as a record of readable and writable
 * fields, while AdControl is reached through its Instance variable.
 */
#include "lua/Bind.h"
#include "native/Admob.h"
#include "scripting/DelegateFactory.h"
#include "scripting/Wraps.h"

using Orv::AdControl;
using Orv::Admob;
using Orv::AdInfo;

namespace {
// Makes a new object held by a shared pointer. It is separate from the one SDKCenter builds for
// itself and returns from GetAdmob.
std::shared_ptr<Admob> New() { return std::make_shared<Admob>(); }
}  // namespace

void Orv_AdmobWrap::Register(lua::Registrar& r) {
    r.BeginClass<Admob>("Admob");
    r.RegFunction("New", lua::New<lua::Factory<&New>>);
    r.RegFunction("Prepare", lua::Method<&Admob::Prepare>);
    r.RegFunction("CreateRewardAd", lua::Method<&Admob::CreateRewardAd>);
    r.RegFunction("ShowRewardAd", lua::Method<&Admob::ShowRewardAd>);
    r.RegFunction("Operate", lua::Function<&Admob::Operate>);
// Derives three names from one: for DidUserEarnedReward the script variable is
// "DidUserEarnedRewardCallback", read through Admob::DidUserEarnedRewardCallback and written
// through Admob::SetDidUserEarnedRewardCallback. An event added here needs both members in Admob
// under those names.
#define ORV_ADMOB_VAR(Type)                                                                         \
    r.RegVar(#Type "Callback", lua::Getter<&Admob::Type##Callback>, lua::Setter<&Admob::Set##Type##Callback>);
    // The variables end in Callback, which keeps them apart from the delegate constructors
    // registered below under the bare event names.
    ORV_ADMOB_VAR(DidRewardedAdLoaded)
    ORV_ADMOB_VAR(DidRewardedAdFailedToLoad)
    ORV_ADMOB_VAR(DidRewardedAdOpened)
    ORV_ADMOB_VAR(DidRewardedAdClosed)
    ORV_ADMOB_VAR(DidRewardedAdFailedToShow)
    ORV_ADMOB_VAR(DidUserEarnedReward)
#undef ORV_ADMOB_VAR
    r.RegFunction("DidRewardedAdLoaded", Orv::ConstructCallback<Admob::DidRewardedAdLoaded>);
    r.RegFunction("DidRewardedAdFailedToLoad", Orv::ConstructCallback<Admob::DidRewardedAdFailedToLoad>);
    r.RegFunction("DidRewardedAdOpened", Orv::ConstructCallback<Admob::DidRewardedAdOpened>);
    r.RegFunction("DidRewardedAdClosed", Orv::ConstructCallback<Admob::DidRewardedAdClosed>);
    r.RegFunction("DidRewardedAdFailedToShow", Orv::ConstructCallback<Admob::DidRewardedAdFailedToShow>);
    r.RegFunction("DidUserEarnedReward", Orv::ConstructCallback<Admob::DidUserEarnedReward>);
    r.EndClass();
}

void Orv_AdInfoWrap::Register(lua::Registrar& r) {
    r.BeginClass<AdInfo>("AdInfo");
    r.RegFunction("New", lua::New<lua::Ctor<AdInfo>>);
    r.RegVar("AdID", lua::Getter<&AdInfo::AdID>, lua::Setter<&AdInfo::AdID>);
    r.RegVar("Orientation", lua::Getter<&AdInfo::Orientation>, lua::Setter<&AdInfo::Orientation>);
    r.RegVar("Uid", lua::Getter<&AdInfo::Uid>, lua::Setter<&AdInfo::Uid>);
    r.RegVar("MediaExtra", lua::Getter<&AdInfo::MediaExtra>, lua::Setter<&AdInfo::MediaExtra>);
    r.RegVar("Extra", lua::Getter<&AdInfo::Extra>, lua::Setter<&AdInfo::Extra>);
    r.RegVar("AdsType", lua::Getter<&AdInfo::AdsType>, lua::Setter<&AdInfo::AdsType>);
    r.RegVar("EventId", lua::Getter<&AdInfo::EventId>, lua::Setter<&AdInfo::EventId>);
    r.EndClass();
}

// No constructor for scripts; WatchInfo stays the framework's.
void Orv_AdControlWrap::Register(lua::Registrar& r) {
    r.BeginClass<AdControl>("AdControl");
    // No setter is given, so scripts can read the instance but not replace it.
    r.RegVar("Instance", lua::Getter<&AdControl::Instance>, nullptr);
    r.RegFunction("Watch", lua::Method<&AdControl::Watch>);
    r.EndClass();
}
