/*
 * Connects the native account library to the script callbacks. The constructor hands the library a
 * set of report functions. Each report turns its arguments into an SDKSyncEvent and posts it, so
 * no script code runs inside the library's call. Operate later takes the event on the main thread,
 * picks the callback for its type and invokes it. The remaining methods pass their calls straight
 * to the library, converting texts and flags on the way. Apart from the callbacks, the shared
 * state is the published account pointer and the last logout value.
 */
#include "Account.h"

#include <exception>

#include "engine/Debug.h"
#include "native/KelDirectoryStringString.h"
#include "native/NativeHelper.h"
#include "native/NativeLibrary.h"
#include "native/SDKCenter.h"
#include "native/SDKSyncEvent.h"

namespace Orv {

namespace {

// An absent text reaches the library as null, which keeps it distinct from "". The pointer borrows
// from t, so it is valid only while t lives and is unchanged; the forwarders below use it within a
// single call.
const char* C(const std::optional<std::string>& t) { return t ? t->c_str() : nullptr; }
// Makes an owned string, so an error record does not depend on the library's buffer after the
// report returns. Null stays "no text" instead of becoming "".
std::optional<std::string> Copy(const char* t) { return t ? std::optional<std::string>(t) : std::nullopt; }

// A native failure: the library's code in Code and NativeCode, its text as the description.
ErrorPtr NativeError(int32_t code, const char* text) {
    return std::make_shared<Error>(ErrorDomain::SDK, code, Copy(text), code);
}

// The report functions the library calls back; nothing may escape into the library.
template <auto Report, class... A>
void Guarded(A... a) noexcept {
    // Guarded is noexcept, so an exception getting past both handlers would end the process
    // through std::terminate. The report is a template argument, which makes each instance a plain
    // function whose address the library can hold.
    try {
        Report(a...);
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("Account report failed: ") + e.what());
    } catch (...) {
        engine::Debug::LogError("Account report failed");
    }
}

// Calls one script callback; an error inside it is logged with the event's prefix and the
// event counts as handled.
template <class F>
void Deliver(const char* prefix, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        engine::Debug::LogWarning(std::string(prefix) + e.what());
    }
}

}  // namespace

Account::Account(bool published) {
    // Comes before the callbacks are registered, so a logout report arriving straight after
    // registration already finds the object. The release store pairs with the acquire load in
    // Published(). With published false, the pointer already there is left alone.
    if (published) s_published.store(this, std::memory_order_release);
    engine::Debug::Log("Account init");
    zaruzer::CAccountInit();
    // The types after each report must match the library's signature in order: login takes the
    // code and then the text, binding the text and then the code.
    zaruzer::CAccountSetCallback(&Guarded<&CAccountDidLoginFinished, int32_t, const char*>,
                                 &Guarded<&CAccountDidLoginCancel>,
                                 &Guarded<&CAccountDidLogoutFinished, int32_t>,
                                 &Guarded<&CAccountDidBindingFinished, const char*, int32_t>,
                                 &Guarded<&CAccountDidAntiAddictionQueryFinished, int32_t>);
}

Account::~Account() {
    // A local copy is needed because compare_exchange_strong writes the current pointer into its
    // first argument when the comparison fails.
    Account* self = this;
    // Clears the pointer only if it still names this object. If account B was published after A,
    // destroying A leaves B in place.
    s_published.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

// Reports -----------------------------------------------------------------------------------

void Account::CAccountDidLoginFinished(int32_t errorCode, const char* error) {
    // The text decides: a login with a code but no text succeeded.
    ErrorPtr record = error && *error ? NativeError(errorCode, error) : nullptr;
    // The null check matters here: appending a null char pointer to a std::string is undefined
    // behaviour.
    engine::Debug::Log("ErrorCode:" + std::to_string(errorCode) + "Error:" + (error ? error : ""));
    // For example, code 5 with null or "" posts a null error, while code 0 with "timeout" posts an
    // Error whose code is 0.
    SDKSyncEvent::Post(std::move(record), 0, SDKSyncEvent::DidLoginFinished);
}

// A cancel is an event of its own, not a login error, so it carries neither a record nor a result.
void Account::CAccountDidLoginCancel() { SDKSyncEvent::Post(nullptr, 0, SDKSyncEvent::DidLoginCancel); }

void Account::CAccountDidLogoutFinished(int32_t from) {
    // Stored before the event goes out, so the callback reads its own value.
    if (Account* account = Published()) account->SetLogoutFrom(from);
    engine::Debug::Log("CAccountDidLogoutFinished " + std::to_string(from));
    // The value also travels as the event's result, so each callback gets the value of its own
    // logout even if a later one has already overwritten the stored copy.
    SDKSyncEvent::Post(nullptr, from, SDKSyncEvent::DidLogoutFinished);
}

// A failure without text still gets a description, the empty string: code 7 with null posts an
// Error with code 7 and "". Here the text comes first and the code second, the reverse of the
// login report.
void Account::CAccountDidBindingFinished(const char* result, int32_t code) {
    // The code decides: 0 is a success and its text is dropped.
    SDKSyncEvent::Post(code != 0 ? NativeError(code, result ? result : "") : nullptr, 0, SDKSyncEvent::DidBindingFinished);
}

// The answer is passed on as it came, with no check of its range.
void Account::CAccountDidAntiAddictionQueryFinished(int32_t result) {
    SDKSyncEvent::Post(nullptr, result, SDKSyncEvent::DidAntiAddictionQueryFinished);
}

// Main thread ---------------------------------------------------------------------------------

void Account::Operate(ErrorPtr error, int32_t result, int32_t eventType) {
    // Goes through the registry, which is allowed here because Operate runs on the main thread;
    // the logout report, which may come on a library thread, uses Published() instead.
    auto account = SDKCenter::GetAccount();
    switch (eventType) {
    case SDKSyncEvent::DidLoginFinished:
        // cb is a second owner of the callback, so a script that replaces or clears it during
        // Invoke does not destroy the object being run. The other cases do the same.
        if (auto cb = account->m_didLoginFinished) {
            engine::Debug::Log("sssssssss");
            Deliver("CAccountDidLoginFinishedError: ", [&] { cb->Invoke(error); });
        } else {
            // Login is the one event that logs a missing callback; the other four are dropped
            // silently.
            engine::Debug::LogWarning("Not DidLoginFinished CallBack!");
        }
        break;
    case SDKSyncEvent::DidLoginCancel:
        if (auto cb = account->m_didLoginCancel) Deliver("CAccountDidLoginCancel: ", [&] { cb->Invoke(); });
        break;
    case SDKSyncEvent::DidLogoutFinished:
        if (auto cb = account->m_didLogoutFinished) Deliver("CAccountDidLogoutFinishedError: ", [&] { cb->Invoke(result); });
        break;
    case SDKSyncEvent::DidBindingFinished:
        if (auto cb = account->m_didBindingFinished) Deliver("CAccountDidBindingFinished: ", [&] { cb->Invoke(error); });
        break;
    case SDKSyncEvent::DidAntiAddictionQueryFinished:
        if (auto cb = account->m_didAntiAddictionQueryFinished)
            Deliver("CAccountDidAntiAddictionQueryFinished: ", [&] { cb->Invoke(result); });
        break;
    // An event type outside the five account events is ignored.
    default:
        break;
    }
}

// Reads what the last logout report stored. Inside a logout callback it can already be newer than
// the callback's argument if another logout was reported meanwhile.
int32_t Account::GetLogoutFrom() { return SDKCenter::GetAccount()->logoutFrom(); }

// Forwarders ----------------------------------------------------------------------------------

void Account::Prepare() { zaruzer::CAccountPrepare(); }
void Account::Clean() { zaruzer::CAccountClean(); }
// Flags come back as integers and only 1 counts as true; 0, -1 or 2 all read as false.
// HasUserCenter and HasExitWindow follow the same rule.
bool Account::IsDefault() { return zaruzer::CAccountIsDefault() == 1; }
bool Account::HasUserCenter() { return zaruzer::CAccountHasUserCenter() == 1; }
std::optional<std::string> Account::AccountId() { return zaruzer::TakeText(zaruzer::CAccountGetId()); }
std::optional<std::string> Account::SessionId() { return zaruzer::TakeText(zaruzer::CAccountGetSessionId()); }
std::optional<std::string> Account::AppId() { return zaruzer::TakeText(zaruzer::CAccountGetAppId()); }
std::optional<std::string> Account::AppKey() { return zaruzer::TakeText(zaruzer::CAccountGetAppKey()); }
void Account::Login() { zaruzer::CAccountLogin(); }
void Account::Logout() { zaruzer::CAccountLogout(); }
void Account::SwtichAccount() { zaruzer::CAccountSwtichAccount(); }
void Account::GotoUserCetner() { zaruzer::CAccountGotoUserCetner(); }
void Account::GotoBBS() { zaruzer::CAccountGotoBBS(); }
void Account::GotoEnterAPPCetner() { zaruzer::CAccountGotoEnterAPPCetner(); }
// The flag crosses the C interface as 1 or 0.
void Account::ShowToolbar(bool visible) { zaruzer::CAccountShowToolbar(visible ? 1 : 0); }
void Account::ShowToolbar(bool visible, int32_t place) { zaruzer::CAccountShowToolbarWithPlace(visible ? 1 : 0, place); }
void Account::ShowDealView() { zaruzer::CAccountShowDealView(); }
void Account::BindingAccount() { zaruzer::CAccountBindingAccount(); }
void Account::DoAntiAddictionQuery() { zaruzer::CAccountDoAntiAddictionQuery(); }
std::optional<std::string> Account::GetOtherInfo(const std::optional<std::string>& key) {
    return zaruzer::TakeText(zaruzer::CAccountGetOtherInfo(C(key)));
}
void Account::SetOtherInfo(const std::optional<std::string>& key, const std::optional<std::string>& value) {
    zaruzer::CAccountSetOtherInfo(C(key), C(value));
}
void Account::CallFuntionBegin() { zaruzer::CAccountCallFuntionBegin(); }
void Account::AddFunctionParam(const std::optional<std::string>& key, const std::optional<std::string>& value) {
    zaruzer::CAccountAddFunctionParam(C(key), C(value));
}
void Account::CallFunction(const std::optional<std::string>& name) { zaruzer::CAccountCallFunction(C(name)); }
void Account::CallFunctionEnd() { zaruzer::CAccountCallFunctionEnd(); }
void Account::SetSyncParam(const std::optional<std::string>& key, const std::optional<std::string>& value) {
    zaruzer::CAccountSetSyncParam(C(key), C(value));
}
std::optional<std::string> Account::GetSyncParam(const std::optional<std::string>& key) {
    return zaruzer::TakeText(zaruzer::CAccountGetSyncParam(C(key)));
}
std::shared_ptr<KelDirectoryStringString> Account::GetAllSyncParam() {
    engine::Debug::LogWarning("GetAllSyncParam 2222");
    // The library returns all parameters in one value, which ParseDictionary turns into the
    // dictionary object scripts use.
    return NativeHelper::ParseDictionary(zaruzer::CAccountGetAllSyncParam());
}
void Account::CleanSyncParam() { zaruzer::CAccountCleanSyncParam(); }
bool Account::HasExitWindow() { return zaruzer::CAccountHasExitWindow() == 1; }
void Account::UseSDKExitWindow() { zaruzer::CAccountUseSDKExitWindow(); }
void Account::ApplicationExit() { zaruzer::CAccountApplicationExit(); }

}  // namespace Orv
