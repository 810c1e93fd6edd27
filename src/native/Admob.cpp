/*
 * Carries rewarded-advert events from the native library to scripts, and starts adverts by two
 * separate routes. On the library route, the constructor registers report functions that post
 * SDKSyncEvents, and Operate delivers each one on the main thread to the callback set for it.
 * AdControl is the other route: it turns an AdInfo into JSON and hands it to the host activity,
 * without touching Admob's state.
 */
#include "Admob.h"

#include <stdexcept>

#include "java/JavaHost.h"
#include "native/HostActivity.h"
#include "native/NativeLibrary.h"
#include "native/NativeReports.h"
#include "native/SDKCenter.h"
#include "native/SDKSyncEvent.h"

namespace Orv {

using native::C;
using native::Deliver;

namespace {
// A named array because a string literal cannot be a template argument.
constexpr char kService[] = "Admob";
// Binds the service name once, so each registration below lists just its report and the C
// parameter types the library passes.
template <auto Report, class... A>
constexpr auto Guarded = &native::Guarded<kService, Report, A...>;
}  // namespace

Admob::Admob() {
    zaruzer::CAdmobInit();
    // Registered after the library's init. The order of the six pointers is what ties each report
    // to its event; several share a signature, so the compiler would not notice two of them
    // swapped.
    zaruzer::CAdmobSetCallback(Guarded<&CAdmobDidRewardedAdLoaded>, Guarded<&CAdmobDidRewardedAdFailedToLoad, int32_t, const char*>,
                               Guarded<&CAdmobDidRewardedAdOpened>, Guarded<&CAdmobDidRewardedAdClosed>,
                               Guarded<&CAdmobDidRewardedAdFailedToShow, int32_t, const char*>,
                               Guarded<&CAdmobDidUserEarnedReward, const char*, int32_t>);
}

// Reports: events without a reward carry the empty type and 0; failures need a text.

void Admob::CAdmobDidRewardedAdLoaded() { SDKSyncEvent::PostAdmob(nullptr, "", 0, SDKSyncEvent::DidRewardedAdLoaded); }
// The event is posted whatever ErrorIfText returns, so the script's failure callback must be ready
// for a null error.
void Admob::CAdmobDidRewardedAdFailedToLoad(int32_t errorCode, const char* error) {
    SDKSyncEvent::PostAdmob(native::ErrorIfText(errorCode, error), "", 0, SDKSyncEvent::DidRewardedAdFailedToLoad);
}
void Admob::CAdmobDidRewardedAdOpened() { SDKSyncEvent::PostAdmob(nullptr, "", 0, SDKSyncEvent::DidRewardedAdOpened); }
void Admob::CAdmobDidRewardedAdClosed() { SDKSyncEvent::PostAdmob(nullptr, "", 0, SDKSyncEvent::DidRewardedAdClosed); }
void Admob::CAdmobDidRewardedAdFailedToShow(int32_t errorCode, const char* error) {
    SDKSyncEvent::PostAdmob(native::ErrorIfText(errorCode, error), "", 0, SDKSyncEvent::DidRewardedAdFailedToShow);
}
// The type goes through Copy because the event is handled later, when the library's pointer may no
// longer be valid. The amount is passed on unchecked.
void Admob::CAdmobDidUserEarnedReward(const char* type, int32_t amount) {
    SDKSyncEvent::PostAdmob(nullptr, native::Copy(type), amount, SDKSyncEvent::DidUserEarnedReward);
}

// Main thread ---------------------------------------------------------------------------------

void Admob::Operate(ErrorPtr error, std::optional<std::string> type, int32_t amount, int32_t eventType) {
    // Uses the registry, so this belongs on the main thread, unlike the reports, which only post.
    auto admob = SDKCenter::GetAdmob();
    switch (eventType) {
    case SDKSyncEvent::DidRewardedAdLoaded:
        // Holding cb keeps the callback alive while it runs, even if the script replaces it from
        // inside. Without a callback the event is dropped without a log line, as in every case
        // here.
        if (auto cb = admob->m_didRewardedAdLoaded) Deliver("CAdmobDidRewardedAdLoadedError: ", [&] { cb->Invoke(); });
        break;
    case SDKSyncEvent::DidRewardedAdFailedToLoad:
        if (auto cb = admob->m_didRewardedAdFailedToLoad)
            Deliver("CAdmobDidRewardedAdFailedToLoadError: ", [&] { cb->Invoke(error); });
        break;
    case SDKSyncEvent::DidRewardedAdOpened:
        if (auto cb = admob->m_didRewardedAdOpened) Deliver("CAdmobDidRewardedAdOpenedError: ", [&] { cb->Invoke(); });
        break;
    case SDKSyncEvent::DidRewardedAdClosed:
        if (auto cb = admob->m_didRewardedAdClosed) Deliver("CAdmobDidRewardedAdClosedError: ", [&] { cb->Invoke(); });
        break;
    case SDKSyncEvent::DidRewardedAdFailedToShow:
        if (auto cb = admob->m_didRewardedAdFailedToShow)
            Deliver("CAdmobDidRewardedAdFailedToShowError: ", [&] { cb->Invoke(error); });
        break;
    case SDKSyncEvent::DidUserEarnedReward:
        if (auto cb = admob->m_didUserEarnedReward)
            Deliver("CAdmobDidUserEarnedRewardError: ", [&] { cb->Invoke(type, amount); });
        break;
    // Event types that are not advert events do nothing.
    default:
        break;
    }
}

void Admob::Prepare() { zaruzer::CAdmobPrepare(); }
void Admob::CreateRewardAd(const Text& strAdId, const Text& strUserId, const Text& strCustomData) {
    zaruzer::CAdmobCreateRewardAd(C(strAdId), C(strUserId), C(strCustomData));
}
void Admob::ShowRewardAd() { zaruzer::CAdmobShowRewardAd(); }

// The host's route --------------------------------------------------------------------------

std::shared_ptr<AdControl> AdControl::Instance() {
    // Built on the first call; the language guarantees a single construction even if several
    // threads arrive together.
    static const auto instance = std::make_shared<AdControl>();
    return instance;
}

void AdControl::Watch(const std::shared_ptr<AdInfo>& info) {
    // Checked before ToJson is called through the pointer, so the caller gets an exception and
    // nothing reaches the host.
    if (!info) throw std::invalid_argument("AdControl.Watch: info is nil");
    WatchInfo(info->ToJson());
}

// Also usable directly with JSON that is already built; the text is not parsed or checked before
// it goes to the activity as the single argument.
void AdControl::WatchInfo(const std::string& json) {
    HostActivityCall::Call("watchRewardVideoAd", {java::Value::String(json)});
}

}  // namespace Orv
