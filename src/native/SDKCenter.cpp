/*
 * Keeps one registry that owns the SDK services and builds it on first use. The static getters go
 * through GetInstance, so whichever is called first creates all services in the constructor's
 * order. Later calls return the same objects, except that the analytics service can be replaced.
 */
#include "SDKCenter.h"

#include <stdexcept>

#include "native/Account.h"
#include "native/Admob.h"
#include "native/GameAnalytics.h"
#include "native/GameVoice.h"
#include "native/LocalPush.h"
#include "native/RemotePush.h"
#include "native/Share.h"

namespace Orv {

std::shared_ptr<SDKCenter> SDKCenter::s_instance;

namespace {
// True only while the constructor runs, when s_instance is still null and cannot show that a build
// is under way.
bool s_building = false;  // main thread only
}

// The services in their set-up order (not the order of the fields).
SDKCenter::SDKCenter() {
    // These constructors must not call GetInstance or a static getter, since that throws while the
    // registry is being built.
    m_account = std::make_shared<Account>();
    m_gameAnalytics = std::make_shared<GameAnalytics>();
    m_push = std::make_shared<LocalPush>();
    m_share = std::make_shared<Share>();
    m_gameVoice = std::make_shared<GameVoice>();
    m_remotePush = std::make_shared<RemotePush>();
    m_admob = std::make_shared<Admob>();
}

std::shared_ptr<SDKCenter> SDKCenter::GetInstance() {
    if (s_instance) return s_instance;
    // A service set-up that asked for the registry would build a second one.
    if (s_building) throw std::logic_error("SDKCenter: the registry is asked for while it is being built");
    s_building = true;
    // Clears the flag on every way out. If a service constructor throws, s_instance stays null and
    // the next call can build again.
    struct Done {
        ~Done() { s_building = false; }
    } done;
    s_instance = std::make_shared<SDKCenter>();
    return s_instance;
}

std::shared_ptr<Account> SDKCenter::GetAccount() { return GetInstance()->m_account; }
std::shared_ptr<GameAnalytics> SDKCenter::GetGameAnalytics() { return GetInstance()->m_gameAnalytics; }
std::shared_ptr<LocalPush> SDKCenter::GetLocalPush() { return GetInstance()->m_push; }
std::shared_ptr<Share> SDKCenter::GetShare() { return GetInstance()->m_share; }
std::shared_ptr<GameVoice> SDKCenter::GetGameVoice() { return GetInstance()->m_gameVoice; }
std::shared_ptr<RemotePush> SDKCenter::GetRemotePush() { return GetInstance()->m_remotePush; }
std::shared_ptr<Admob> SDKCenter::GetAdmob() { return GetInstance()->m_admob; }

void SDKCenter::SetGameAnalytics(std::shared_ptr<GameAnalytics> gameAnalysis) {
    // Checked before GetInstance, so a nil argument neither builds the registry nor changes it.
    if (!gameAnalysis) throw std::invalid_argument("SDKCenter.SetGameAnalytics: gameAnalysis is nil");
    // Code that already holds the old service keeps it alive and goes on using it; only later
    // GetGameAnalytics calls see the new one.
    GetInstance()->m_gameAnalytics = std::move(gameAnalysis);
}

}  // namespace Orv
