#pragma once
// The game server channel: reports connection changes, finished requests and sign-in answers
// to scripts.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/Delegate.h"
#include "server/RPCData.h"

namespace sfs {
class SmartFox;
struct BaseEvent;
struct Settings;
}  // namespace sfs

namespace Orv {

class Timer;

class RPCClient : public std::enable_shared_from_this<RPCClient> {
public:
    ORV_CALLBACK_TYPE(OnConnectResult, "Orv.RPCClient.OnConnectResult", void(bool result));
    ORV_CALLBACK_TYPE(OnDisconnect, "Orv.RPCClient.OnDisconnect", void());
    ORV_CALLBACK_TYPE(OnResumeconnect, "Orv.RPCClient.OnResumeconnect", void());
    ORV_CALLBACK_TYPE(OnRetryconnect, "Orv.RPCClient.OnRetryconnect", void());
    ORV_CALLBACK_TYPE(OnOneRPCDataFinish, "Orv.RPCClient.OnOneRPCDataFinish", void(std::shared_ptr<RPCData> rpcData));
    ORV_CALLBACK_TYPE(OnLoginResult, "Orv.RPCClient.OnLoginResult",
                      void(bool success, std::shared_ptr<RPCData> rpcData));
    ORV_CALLBACK_TYPE(OnSendData, "Orv.RPCClient.OnSendData", void(std::shared_ptr<RPCData> rpcData));

    // A new client, stored in newRPCClient.
    static std::shared_ptr<RPCClient> New();
    RPCClient() = default;
    ~RPCClient();
    RPCClient(const RPCClient&) = delete;
    RPCClient& operator=(const RPCClient&) = delete;

    void Connect(const std::string& host, int32_t port);
    void Login(const std::string& name, const std::string& password, const std::string& zone,
               const std::shared_ptr<RPCData>& customData);
    void SendData(const std::shared_ptr<RPCData>& rpcData);
    void Destory();
    bool IsConnected() const;

    const std::optional<std::string>& Name() const { return m_name; }
    void SetName(std::optional<std::string> v) { m_name = std::move(v); }
    int32_t SendTimeout() const { return m_sendTimeout; }
    void SetSendTimeout(int32_t v) { m_sendTimeout = v; }
    int32_t RecvTimeout() const { return m_recvTimeout; }
    void SetRecvTimeout(int32_t v) { m_recvTimeout = v; }
    int32_t HeartTime() const { return m_heartTime; }
    void SetHeartTime(int32_t v) { m_heartTime = v; }
    uint16_t HeartCmd() const { return m_heartCmd; }
    void SetHeartCmd(uint16_t v) { m_heartCmd = v; }

    // The connection object (null when there is none) and the poll timer, for tests.
    const std::shared_ptr<sfs::SmartFox>& Connection() const { return m_sfs; }
    const std::shared_ptr<Timer>& PollTimer() const { return m_timer; }

    // Settings of the connections made from now on (time-outs, the incoming limit, which
    // also bounds the inflated size of a compressed answer). Defaults: sfs::Settings's.
    static sfs::Settings& ConnectionSettings();
    // Makes the connection objects; tests put a double here. Null: our client.
    static std::function<std::shared_ptr<sfs::SmartFox>()>& ConnectionFactory();

    static std::shared_ptr<RPCClient> newRPCClient;
    static int64_t msgId;
    static std::string aesKey;

    // Each may be null (no callback).
    std::shared_ptr<OnConnectResult> onConnectResult;
    std::shared_ptr<OnDisconnect> onDisconnect;
    std::shared_ptr<OnResumeconnect> onResumeconnect;
    std::shared_ptr<OnRetryconnect> onRetryconnect;
    std::shared_ptr<OnOneRPCDataFinish> onOneRPCDataFinish;
    std::shared_ptr<OnLoginResult> onLoginResult;
    std::shared_ptr<OnSendData> onSendData;

    // Write-only properties over the fields of the same types.
    void SetOnConnectResultCallback(std::shared_ptr<OnConnectResult> v) { onConnectResult = std::move(v); }
    void SetOnDisconnectCallback(std::shared_ptr<OnDisconnect> v) { onDisconnect = std::move(v); }
    void SetOnRetryconnectCallback(std::shared_ptr<OnRetryconnect> v) { onRetryconnect = std::move(v); }
    void SetOnOneRPCDataFinishCallback(std::shared_ptr<OnOneRPCDataFinish> v) { onOneRPCDataFinish = std::move(v); }
    void SetOnLoginResultCallback(std::shared_ptr<OnLoginResult> v) { onLoginResult = std::move(v); }

private:
    void ProcessEvents();
    void OnConnect(const sfs::BaseEvent& e);
    void OnConnectionLost(const sfs::BaseEvent& e);
    void OnConnectionResume(const sfs::BaseEvent& e);
    void OnConnectionRetry(const sfs::BaseEvent& e);
    void OnLogin(const sfs::BaseEvent& e);
    void OnLoginError(const sfs::BaseEvent& e);
    void OnPublicMessage(const sfs::BaseEvent& e);
    void OnExtensionResponse(const sfs::BaseEvent& e);

    std::shared_ptr<sfs::SmartFox> m_sfs;
    std::optional<std::string> m_name = std::string();
    uint16_t m_heartCmd = 0;
    int32_t m_sendTimeout = 10;
    int32_t m_recvTimeout = 30;
    int32_t m_heartTime = 15;
    std::shared_ptr<Timer> m_timer;
};

}  // namespace Orv
