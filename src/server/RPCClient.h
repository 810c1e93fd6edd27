#pragma once
// The game server channel: reports connection changes, finished requests and sign-in answers
// to scripts.
#include <memory>
#include <utility>

#include "engine/Delegate.h"
#include "server/RPCData.h"

namespace Orv {

class RPCClient {
public:
    ORV_CALLBACK_TYPE(OnConnectResult, "Orv.RPCClient.OnConnectResult", void(bool result));
    ORV_CALLBACK_TYPE(OnDisconnect, "Orv.RPCClient.OnDisconnect", void());
    ORV_CALLBACK_TYPE(OnResumeconnect, "Orv.RPCClient.OnResumeconnect", void());
    ORV_CALLBACK_TYPE(OnRetryconnect, "Orv.RPCClient.OnRetryconnect", void());
    ORV_CALLBACK_TYPE(OnOneRPCDataFinish, "Orv.RPCClient.OnOneRPCDataFinish", void(std::shared_ptr<RPCData> rpcData));
    ORV_CALLBACK_TYPE(OnLoginResult, "Orv.RPCClient.OnLoginResult",
                      void(bool success, std::shared_ptr<RPCData> rpcData));
    ORV_CALLBACK_TYPE(OnSendData, "Orv.RPCClient.OnSendData", void(std::shared_ptr<RPCData> rpcData));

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
};

}  // namespace Orv
