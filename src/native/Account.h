#pragma once
// The player's account with the platform's sign-in service: reports sign-in, sign-out, account
// binding and age-check answers to scripts.
#include <cstdint>
#include <memory>
#include <utility>

#include "app/Error.h"
#include "engine/Delegate.h"

namespace Orv {

class Account {
public:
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
    std::shared_ptr<DidLoginFinished> m_didLoginFinished;
    std::shared_ptr<DidLoginCancel> m_didLoginCancel;
    std::shared_ptr<DidLogoutFinished> m_didLogoutFinished;
    std::shared_ptr<DidBindingFinished> m_didBindingFinished;
    std::shared_ptr<DidAntiAddictionQueryFinished> m_didAntiAddictionQueryFinished;
};

}  // namespace Orv
