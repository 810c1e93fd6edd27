#pragma once
// The player's account with the platform's sign-in service: reports sign-in, sign-out, account
// binding and age-check answers to scripts.
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

#include "app/Error.h"
#include "engine/Delegate.h"

namespace Orv {

class Account {
public:
    // Publishes itself before anything else, so a report on a library thread finds it without
    // the registry (which it must never build).
    Account() { s_published.store(this, std::memory_order_release); }
    ~Account() {
        Account* self = this;
        s_published.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    }
    Account(const Account&) = delete;
    Account& operator=(const Account&) = delete;
    // The account object once one was made (any thread), else null.
    static Account* Published() { return s_published.load(std::memory_order_acquire); }
    // A result of events 10 to 14 on the main thread.
    static void Operate(ErrorPtr error, int32_t logoutFrom, int32_t eventType) {}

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
    std::shared_ptr<DidLoginFinished> m_didLoginFinished;
    std::shared_ptr<DidLoginCancel> m_didLoginCancel;
    std::shared_ptr<DidLogoutFinished> m_didLogoutFinished;
    std::shared_ptr<DidBindingFinished> m_didBindingFinished;
    std::shared_ptr<DidAntiAddictionQueryFinished> m_didAntiAddictionQueryFinished;
};

}  // namespace Orv
