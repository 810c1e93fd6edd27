/*
 * Exposes Account to Lua as the class "Account". Register runs between BeginClass and EndClass and
 * adds a constructor, the methods, the variables holding callbacks, and constructors for the
 * callback types. Most entries bind a member directly; ShowToolbar goes through a hand-written
 * dispatcher because it has two forms. Scripts find members by the name strings given here, so a
 * changed spelling still compiles and fails only when a script uses the old name.
 */
#include "lua/Bind.h"
#include "native/Account.h"
#include "native/KelDirectoryStringString.h"
#include "scripting/DelegateFactory.h"
#include "scripting/Wraps.h"

using Orv::Account;

namespace {

// These two wrappers give each form of ShowToolbar a function of its own with one exact signature,
// so its address can be passed as a template argument.
void ShowToolbar(Account& a, bool visible) { a.ShowToolbar(visible); }
void ShowToolbarWithPlace(Account& a, bool visible, int32_t place) { a.ShowToolbar(visible, place); }

// The two forms by the script argument count (self included); any other count is refused with
// the method's argument error.
int ShowToolbarByCount(lua_State* L) {
    // With self counted, a:ShowToolbar(true) arrives as 2 and a:ShowToolbar(true, 1) as 3. Written
    // with a dot, a.ShowToolbar(true) arrives as 1 and is refused.
    switch (lua_gettop(L)) {
    case 2: return lua::Method<&ShowToolbar>(L);
    case 3: return lua::Method<&ShowToolbarWithPlace>(L);
    // This has to leave by throwing, since no return follows the switch.
    default: lua::detail::ThrowNoMatch(L, false);
    }
}

// Creates the account under a shared_ptr, so ownership can be shared between the script and native
// code.
std::shared_ptr<Account> New() { return std::make_shared<Account>(); }

}  // namespace

void Orv_AccountWrap::Register(lua::Registrar& r) {
    r.BeginClass<Account>("Account");
    r.RegFunction("New", lua::New<lua::Factory<&New>>);
    r.RegFunction("Prepare", lua::Method<&Account::Prepare>);
    r.RegFunction("Clean", lua::Method<&Account::Clean>);
    r.RegFunction("IsDefault", lua::Method<&Account::IsDefault>);
    r.RegFunction("HasUserCenter", lua::Method<&Account::HasUserCenter>);
    r.RegFunction("AccountId", lua::Method<&Account::AccountId>);
    r.RegFunction("SessionId", lua::Method<&Account::SessionId>);
    r.RegFunction("AppId", lua::Method<&Account::AppId>);
    r.RegFunction("AppKey", lua::Method<&Account::AppKey>);
    r.RegFunction("Login", lua::Method<&Account::Login>);
    r.RegFunction("Logout", lua::Method<&Account::Logout>);
    r.RegFunction("SwtichAccount", lua::Method<&Account::SwtichAccount>);
    r.RegFunction("GotoUserCetner", lua::Method<&Account::GotoUserCetner>);
    r.RegFunction("GotoBBS", lua::Method<&Account::GotoBBS>);
    r.RegFunction("GotoEnterAPPCetner", lua::Method<&Account::GotoEnterAPPCetner>);
    // Raw hands over the Lua stack untouched, which the dispatcher needs to count arguments. A
    // bare lua_State function does not show that it expects self, so the member kind is stated
    // explicitly.
    r.RegFunction("ShowToolbar", lua::Raw<&ShowToolbarByCount>, lua::MemberKind::Instance);
    r.RegFunction("ShowDealView", lua::Method<&Account::ShowDealView>);
    r.RegFunction("BindingAccount", lua::Method<&Account::BindingAccount>);
    r.RegFunction("DoAntiAddictionQuery", lua::Method<&Account::DoAntiAddictionQuery>);
    r.RegFunction("GetOtherInfo", lua::Method<&Account::GetOtherInfo>);
    r.RegFunction("SetOtherInfo", lua::Method<&Account::SetOtherInfo>);
    r.RegFunction("CallFuntionBegin", lua::Method<&Account::CallFuntionBegin>);
    r.RegFunction("AddFunctionParam", lua::Method<&Account::AddFunctionParam>);
    r.RegFunction("CallFunction", lua::Method<&Account::CallFunction>);
    r.RegFunction("CallFunctionEnd", lua::Method<&Account::CallFunctionEnd>);
    r.RegFunction("SetSyncParam", lua::Method<&Account::SetSyncParam>);
    r.RegFunction("GetSyncParam", lua::Method<&Account::GetSyncParam>);
    r.RegFunction("GetAllSyncParam", lua::Method<&Account::GetAllSyncParam>);
    r.RegFunction("CleanSyncParam", lua::Method<&Account::CleanSyncParam>);
    r.RegFunction("HasExitWindow", lua::Method<&Account::HasExitWindow>);
    r.RegFunction("UseSDKExitWindow", lua::Method<&Account::UseSDKExitWindow>);
    r.RegFunction("ApplicationExit", lua::Method<&Account::ApplicationExit>);
    r.RegFunction("CreateIosButton", lua::Method<&Account::CreateIosButton>);
    r.RegFunction("ShowIosButton", lua::Method<&Account::ShowIosButton>);
    // Bound with Function, where the entries above use Method, so no account object is taken as
    // the first argument.
    r.RegFunction("Operate", lua::Function<&Account::Operate>);
    r.RegFunction("GetLogoutFrom", lua::Function<&Account::GetLogoutFrom>);
    // Reads and writes take separate routes: an assignment in a script calls SetLogoutFrom and
    // does not touch a field directly.
    r.RegVar("logoutFrom", lua::Getter<&Account::logoutFrom>, lua::Setter<&Account::SetLogoutFrom>);
    // Assigning one of these callback variables goes through its setter, and reading it gives back
    // what the getter returns. A new callback needs both this variable and a type constructor like
    // those below.
    r.RegVar("DidLoginFinishedCallback", lua::Getter<&Account::DidLoginFinishedCallback>,
             lua::Setter<&Account::SetDidLoginFinishedCallback>);
    r.RegVar("DidLoginCancelCallback", lua::Getter<&Account::DidLoginCancelCallback>,
             lua::Setter<&Account::SetDidLoginCancelCallback>);
    r.RegVar("DidLogoutFinishedCallback", lua::Getter<&Account::DidLogoutFinishedCallback>,
             lua::Setter<&Account::SetDidLogoutFinishedCallback>);
    r.RegVar("DidBindingFinishedCallback", lua::Getter<&Account::DidBindingFinishedCallback>,
             lua::Setter<&Account::SetDidBindingFinishedCallback>);
    r.RegVar("DidAntiAddictionQueryFinishedCallback", lua::Getter<&Account::DidAntiAddictionQueryFinishedCallback>,
             lua::Setter<&Account::SetDidAntiAddictionQueryFinishedCallback>);
    // The names without the "Callback" ending build callback values. A script makes one with
    // DidLoginFinished and assigns it to DidLoginFinishedCallback; the callback type named here
    // must match the one that variable's setter accepts.
    r.RegFunction("DidLoginFinished", Orv::ConstructCallback<Account::DidLoginFinished>);
    r.RegFunction("DidLoginCancel", Orv::ConstructCallback<Account::DidLoginCancel>);
    r.RegFunction("DidLogoutFinished", Orv::ConstructCallback<Account::DidLogoutFinished>);
    r.RegFunction("DidBindingFinished", Orv::ConstructCallback<Account::DidBindingFinished>);
    r.RegFunction("DidAntiAddictionQueryFinished", Orv::ConstructCallback<Account::DidAntiAddictionQueryFinished>);
    // Closes the class opened by BeginClass; members of Account have to be registered before this.
    r.EndClass();
}
