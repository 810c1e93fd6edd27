#include "RemotePush.h"

#include "engine/Debug.h"
#include "native/NativeLibrary.h"
#include "native/NativeReports.h"
#include "native/SDKCenter.h"
#include "native/SDKSyncEvent.h"

namespace Orv {

namespace {
constexpr char kService[] = "RemotePush";
}  // namespace

RemotePush::RemotePush() {
    zaruzer::CRemotePushInit();
    zaruzer::CRemotePushSetCallback(&native::Guarded<kService, &CRemotePushRegisterFinish, const char*>);
}

std::string RemotePush::Token() {
    std::lock_guard<std::mutex> g(s_tokenLock);
    return m_token;
}

void RemotePush::SetToken(std::string token) {
    std::lock_guard<std::mutex> g(s_tokenLock);
    m_token = std::move(token);
}

void RemotePush::CRemotePushRegisterFinish(const char* token) {
    // A null token is kept as the empty text; the callback still gets nil for it.
    engine::Debug::Log(std::string("CRemotePushRegisterFinish token:") + (token ? token : ""));
    SetToken(token ? token : "");  // before the event goes out: the callback reads it
    SDKSyncEvent::PostRemotePush(native::Copy(token));
}

void RemotePush::Operate(std::optional<std::string> token) {
    auto push = SDKCenter::GetRemotePush();
    auto cb = push->m_didRegisterFinish;
    if (!cb) return;
    engine::Debug::Log("RemotePush " + token.value_or(""));
    native::Deliver("", [&] { cb->Invoke(token); });
}

void RemotePush::RegisterPush() { zaruzer::CRemotePushRegisterPush(); }
void RemotePush::UnregisterPush() { zaruzer::CRemotePushUnregisterPush(); }

}  // namespace Orv
