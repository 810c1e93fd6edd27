/*
 * Carries native service results to the main thread. Each posting function fills a new record with
 * the fields its service uses, leaves the rest at their defaults and queues it on the run loop.
 * Operate later picks the receiving service from the event number alone, so a record posted with
 * another service's number would reach that service with mostly default fields.
 */
#include "SDKSyncEvent.h"

#include <memory>

#include "native/Account.h"
#include "native/Admob.h"
#include "native/GameVoice.h"
#include "native/RemotePush.h"
#include "native/Share.h"

namespace Orv {

void SDKSyncEvent::Post(ErrorPtr error, int32_t logoutFrom, int32_t eventType) {
    auto e = std::make_shared<SDKSyncEvent>();
    e->m_error = std::move(error);
    e->m_logoutFrom = logoutFrom;
    e->m_eventType = eventType;
    Runloop::Add(e);
}

// The texts arrive by value and are moved into the record, so the record owns its text and does
// not depend on the caller's buffers while it waits in the queue.
void SDKSyncEvent::PostGameVoice(int32_t eventType, int32_t compleCode, std::optional<std::string> roomName,
                                 int32_t memberId, std::optional<std::string> filePath, std::optional<std::string> fileID,
                                 int32_t erroCode, std::optional<std::string> result) {
    auto e = std::make_shared<SDKSyncEvent>();
    e->m_eventType = eventType;
    e->m_completeCode = compleCode;
    e->m_roomName = std::move(roomName);
    e->m_memberId = memberId;
    e->m_filePath = std::move(filePath);
    e->m_fileID = std::move(fileID);
    e->m_erroCode = erroCode;
    e->m_result = std::move(result);
    Runloop::Add(e);
}

void SDKSyncEvent::PostRemotePush(std::optional<std::string> token) {
    auto e = std::make_shared<SDKSyncEvent>();
    // The number is fixed here because this service has a single event; the caller supplies only
    // the token.
    e->m_eventType = DidRemotePushRegisterFinish;
    e->m_token = std::move(token);
    Runloop::Add(e);
}

void SDKSyncEvent::PostAdmob(ErrorPtr error, std::optional<std::string> type, int32_t amount, int32_t eventType) {
    auto e = std::make_shared<SDKSyncEvent>();
    e->m_error = std::move(error);
    e->m_type = std::move(type);
    e->m_amount = amount;
    e->m_eventType = eventType;
    Runloop::Add(e);
}

void SDKSyncEvent::PostShare(ErrorPtr error, int32_t eventType) {
    auto e = std::make_shared<SDKSyncEvent>();
    e->m_error = std::move(error);
    e->m_eventType = eventType;
    Runloop::Add(e);
}

void SDKSyncEvent::Operate() {
    // The ranges are inclusive and rely on each service's numbers being contiguous: 12 goes to
    // Account, 38 to GameVoice, 39 falls just past that range and goes to RemotePush, and 20
    // matches no branch. A new event number must fall inside its service's range, or the range
    // must be widened.
    if (m_eventType >= DidLoginFinished && m_eventType <= DidAntiAddictionQueryFinished) {
        Account::Operate(m_error, m_logoutFrom, m_eventType);
    } else if (m_eventType >= DidJoinRoom && m_eventType <= DidStreamSpeechToText) {
        GameVoice::Operate(m_eventType, m_completeCode, m_roomName, m_memberId, m_filePath, m_fileID, m_erroCode, m_result);
    } else if (m_eventType == DidRemotePushRegisterFinish) {
        RemotePush::Operate(m_token);
    } else if (m_eventType >= DidRewardedAdLoaded && m_eventType <= DidUserEarnedReward) {
        Admob::Operate(m_error, m_type, m_amount, m_eventType);
    } else if (m_eventType >= DidShareFinish && m_eventType <= DidInviteFinish) {
        Share::Operate(m_error, m_eventType);
    }
}

}  // namespace Orv
