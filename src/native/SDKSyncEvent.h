#pragma once
// One native service result on its way to the main thread, with its event number.
#include <cstdint>
#include <optional>
#include <string>

#include "app/Error.h"
#include "app/Runloop.h"

namespace Orv {

class SDKSyncEvent : public RunloopObserver {
public:
    static constexpr int32_t DidLoginFinished = 10;
    static constexpr int32_t DidLoginCancel = 11;
    static constexpr int32_t DidLogoutFinished = 12;
    static constexpr int32_t DidBindingFinished = 13;
    static constexpr int32_t DidAntiAddictionQueryFinished = 14;
    static constexpr int32_t DidJoinRoom = 30;
    static constexpr int32_t DidStatusUpdate = 31;
    static constexpr int32_t DidQuitRoom = 32;
    static constexpr int32_t DidUpdloadFile = 33;
    static constexpr int32_t DidDownloadFile = 34;
    static constexpr int32_t DidPlayRecordedFile = 35;
    static constexpr int32_t DidApplyMessageKey = 36;
    static constexpr int32_t DidSpeechToText = 37;
    static constexpr int32_t DidStreamSpeechToText = 38;
    static constexpr int32_t DidRemotePushRegisterFinish = 39;
    static constexpr int32_t DidRewardedAdLoaded = 40;
    static constexpr int32_t DidRewardedAdFailedToLoad = 41;
    static constexpr int32_t DidRewardedAdOpened = 42;
    static constexpr int32_t DidRewardedAdClosed = 43;
    static constexpr int32_t DidRewardedAdFailedToShow = 44;
    static constexpr int32_t DidUserEarnedReward = 45;
    static constexpr int32_t DidShareFinish = 46;
    static constexpr int32_t DidLikeFinish = 47;
    static constexpr int32_t DidInviteFinish = 48;

    ErrorPtr m_error;
    int32_t m_eventType = 0;
    int32_t m_logoutFrom = 0;
    int32_t m_completeCode = 0;
    std::optional<std::string> m_roomName;
    int32_t m_memberId = 0;
    std::optional<std::string> m_filePath;
    std::optional<std::string> m_fileID;
    int32_t m_erroCode = 0;
    std::optional<std::string> m_result;
    std::optional<std::string> m_token;
    std::optional<std::string> m_type;
    int32_t m_amount = 0;

    // Each makes a fresh record and queues it; any thread. A fresh record every time: a pooled
    // one could already be queued, and the run loop drops an object that is.
    static void Post(ErrorPtr error, int32_t logoutFrom, int32_t eventType);
    static void PostGameVoice(int32_t eventType, int32_t compleCode, std::optional<std::string> roomName, int32_t memberId,
                              std::optional<std::string> filePath, std::optional<std::string> fileID, int32_t erroCode,
                              std::optional<std::string> result);
    static void PostRemotePush(std::optional<std::string> token);
    static void PostAdmob(ErrorPtr error, std::optional<std::string> type, int32_t amount, int32_t eventType);
    static void PostShare(ErrorPtr error, int32_t eventType);

    // Hands the result to its service by number range; other numbers are dropped.
    void Operate() override;
    std::string ToString() const override { return "Orv.SDKSyncEvent"; }
};

}  // namespace Orv
