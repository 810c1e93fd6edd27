#pragma once
// Remote notifications: reports the device token of a finished registration to scripts and
// keeps the last one.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "engine/Delegate.h"

namespace Orv {

class RemotePush {
public:
    static constexpr const char* ZARUzerDLL = "zaruzer";

    // Initialises the library's remote-push service and hands it the token report; every
    // object does, only the registry's callback is consulted.
    RemotePush();

    // The main-thread dispatch of event 39 to the registry's object's callback.
    static void Operate(std::optional<std::string> token);

    // Does nothing: the service is ready once it is made.
    void Prepare() {}
    void RegisterPush();
    void UnregisterPush();

    // The last token reported (or written by a script); the empty text before any. Reports
    // write it on the library's threads while scripts read and write it, hence the lock.
    static std::string Token();
    static void SetToken(std::string token);

    // The library's report, on its thread: logs, stores, then queues.
    static void CRemotePushRegisterFinish(const char* token);

    ORV_CALLBACK_TYPE(DidRegisterFinish, "Orv.RemotePush.DidRegisterFinish", void(std::optional<std::string> token));

    // May be unset (null).
    std::shared_ptr<DidRegisterFinish> DidRegisterFinishCallback() const { return m_didRegisterFinish; }
    void SetDidRegisterFinishCallback(std::shared_ptr<DidRegisterFinish> v) { m_didRegisterFinish = std::move(v); }

private:
    static inline std::mutex s_tokenLock;
    static inline std::string m_token;
    std::shared_ptr<DidRegisterFinish> m_didRegisterFinish;
};

}  // namespace Orv
