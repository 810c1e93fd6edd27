#pragma once
// The player's account with the platform's sign-in service: reports sign-in, sign-out, account
// binding and age-check answers to scripts.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/Error.h"
#include "engine/Delegate.h"

namespace Orv {

class KelDirectoryStringString;

class Account {
public:
    static constexpr const char* ZARUzerDLL = "zaruzer";

    // Announces the service, initialises the library's account service and hands it the five
    // report functions. The registry's object (`published`) makes itself known first, so a
    // report on a library thread finds it without the registry, which it must never build.
    explicit Account(bool published = false);
    ~Account();
    Account(const Account&) = delete;
    Account& operator=(const Account&) = delete;
    // The registry's account once it was made (any thread), else null.
    static Account* Published() { return s_published.load(std::memory_order_acquire); }

    // The main-thread dispatch of events 10 to 14 to the registry's object's callbacks.
    static void Operate(ErrorPtr error, int32_t result, int32_t eventType);
    // The `from` of the last logout report, as the registry's object holds it.
    static int32_t GetLogoutFrom();

    void Prepare();
    void Clean();
    bool IsDefault();
    bool HasUserCenter();
    std::optional<std::string> AccountId();
    std::optional<std::string> SessionId();
    std::optional<std::string> AppId();
    std::optional<std::string> AppKey();
    void Login();
    void Logout();
    void SwtichAccount();
    void GotoUserCetner();
    void GotoBBS();
    void GotoEnterAPPCetner();
    void ShowToolbar(bool visible);
    void ShowToolbar(bool visible, int32_t place);
    void ShowDealView();
    void BindingAccount();
    void DoAntiAddictionQuery();
    std::optional<std::string> GetOtherInfo(const std::optional<std::string>& key);
    void SetOtherInfo(const std::optional<std::string>& key, const std::optional<std::string>& value);
    void CallFuntionBegin();
    void AddFunctionParam(const std::optional<std::string>& key, const std::optional<std::string>& value);
    void CallFunction(const std::optional<std::string>& name);
    void CallFunctionEnd();
    void SetSyncParam(const std::optional<std::string>& key, const std::optional<std::string>& value);
    std::optional<std::string> GetSyncParam(const std::optional<std::string>& key);
    std::shared_ptr<KelDirectoryStringString> GetAllSyncParam();
    void CleanSyncParam();
    bool HasExitWindow();
    void UseSDKExitWindow();
    void ApplicationExit();
    // Accepted and ignored: there is no such button here.
    void CreateIosButton(int32_t beginX, int32_t beginY, int32_t endX, int32_t endY, int32_t cornerRadius, int32_t style) {}
    void ShowIosButton(bool visible) {}

    int32_t logoutFrom() const { return m_logoutFrom.load(std::memory_order_acquire); }
    void SetLogoutFrom(int32_t v) { m_logoutFrom.store(v, std::memory_order_release); }

    // The library's reports, on its threads: each makes its record and queues it.
    static void CAccountDidLoginFinished(int32_t errorCode, const char* error);
    static void CAccountDidLoginCancel();
    static void CAccountDidLogoutFinished(int32_t from);
    static void CAccountDidBindingFinished(const char* result, int32_t code);
    static void CAccountDidAntiAddictionQueryFinished(int32_t result);

    ORV_CALLBACK_TYPE(DidLoginFinished, "Orv.Account.DidLoginFinished", void(ErrorPtr error));
    ORV_CALLBACK_TYPE(DidLoginCancel, "Orv.Account.DidLoginCancel", void());
    ORV_CALLBACK_TYPE(DidLogoutFinished, "Orv.Account.DidLogoutFinished", void(int32_t from));
    ORV_CALLBACK_TYPE(DidBindingFinished, "Orv.Account.DidBindingFinished", void(ErrorPtr error));
    ORV_CALLBACK_TYPE(DidAntiAddictionQueryFinished, "Orv.Account.DidAntiAddictionQueryFinished",
                      void(int32_t result));

    // Each callback may be unset (null).
    std::shared_ptr<DidLoginFinished> DidLoginFinishedCallback() const { return m_didLoginFinished; }
    void SetDidLoginFinishedCallback(std::shared_ptr<DidLoginFinished> v) { m_didLoginFinished = std::move(v); }
    std::shared_ptr<DidLoginCancel> DidLoginCancelCallback() const { return m_didLoginCancel; }
    void SetDidLoginCancelCallback(std::shared_ptr<DidLoginCancel> v) { m_didLoginCancel = std::move(v); }
    std::shared_ptr<DidLogoutFinished> DidLogoutFinishedCallback() const { return m_didLogoutFinished; }
    void SetDidLogoutFinishedCallback(std::shared_ptr<DidLogoutFinished> v) { m_didLogoutFinished = std::move(v); }
    std::shared_ptr<DidBindingFinished> DidBindingFinishedCallback() const { return m_didBindingFinished; }
    void SetDidBindingFinishedCallback(std::shared_ptr<DidBindingFinished> v) { m_didBindingFinished = std::move(v); }
    std::shared_ptr<DidAntiAddictionQueryFinished> DidAntiAddictionQueryFinishedCallback() const {
        return m_didAntiAddictionQueryFinished;
    }
    void SetDidAntiAddictionQueryFinishedCallback(std::shared_ptr<DidAntiAddictionQueryFinished> v) {
        m_didAntiAddictionQueryFinished = std::move(v);
    }

private:
    static inline std::atomic<Account*> s_published{nullptr};
    std::atomic<int32_t> m_logoutFrom{0};
    std::shared_ptr<DidLoginFinished> m_didLoginFinished;
    std::shared_ptr<DidLoginCancel> m_didLoginCancel;
    std::shared_ptr<DidLogoutFinished> m_didLogoutFinished;
    std::shared_ptr<DidBindingFinished> m_didBindingFinished;
    std::shared_ptr<DidAntiAddictionQueryFinished> m_didAntiAddictionQueryFinished;
};

}  // namespace Orv
