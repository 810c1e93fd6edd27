#pragma once
// The single registry of the native service objects, built once, on the main thread, on the
// first call of any getter.
#include <memory>

namespace Orv {

class Account;
class GameAnalytics;
class LocalPush;
class Share;
class GameVoice;
class RemotePush;
class Admob;

class SDKCenter {
public:
    SDKCenter();

    static std::shared_ptr<SDKCenter> GetInstance();
    static std::shared_ptr<Account> GetAccount();
    static std::shared_ptr<GameAnalytics> GetGameAnalytics();
    static std::shared_ptr<LocalPush> GetLocalPush();
    static std::shared_ptr<Share> GetShare();
    static std::shared_ptr<GameVoice> GetGameVoice();
    static std::shared_ptr<RemotePush> GetRemotePush();
    static std::shared_ptr<Admob> GetAdmob();
    // Replaces the analytics object; null is refused (the silent update's reports need one)
    // and the held object stays.
    static void SetGameAnalytics(std::shared_ptr<GameAnalytics> gameAnalysis);

private:
    static std::shared_ptr<SDKCenter> s_instance;

    std::shared_ptr<Account> m_account;
    std::shared_ptr<Share> m_share;
    std::shared_ptr<GameAnalytics> m_gameAnalytics;
    std::shared_ptr<LocalPush> m_push;
    std::shared_ptr<GameVoice> m_gameVoice;
    std::shared_ptr<RemotePush> m_remotePush;
    std::shared_ptr<Admob> m_admob;
};

}  // namespace Orv
