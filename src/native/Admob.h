#pragma once
// Rewarded video adverts: reports loading, showing, closing and the earned reward to scripts;
// `AdControl` hands an ad request to the host activity instead.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/Error.h"
#include "engine/Delegate.h"

namespace Orv {

class Admob {
public:
    static constexpr const char* ZARUzerDLL = "zaruzer";
    using Text = std::optional<std::string>;

    // Initialises the library's ad service and hands it the six report functions (every object
    // does; only the registry's callbacks are consulted).
    Admob();

    // The main-thread dispatch of events 40 to 45 to the registry's object's callbacks.
    static void Operate(ErrorPtr error, std::optional<std::string> type, int32_t amount, int32_t eventType);

    void Prepare();
    void CreateRewardAd(const Text& strAdId, const Text& strUserId, const Text& strCustomData);
    void ShowRewardAd();

    // The library's reports, on its threads: each makes its record and queues it.
    static void CAdmobDidRewardedAdLoaded();
    static void CAdmobDidRewardedAdFailedToLoad(int32_t errorCode, const char* error);
    static void CAdmobDidRewardedAdOpened();
    static void CAdmobDidRewardedAdClosed();
    static void CAdmobDidRewardedAdFailedToShow(int32_t errorCode, const char* error);
    static void CAdmobDidUserEarnedReward(const char* type, int32_t amount);

    ORV_CALLBACK_TYPE(DidRewardedAdLoaded, "Orv.Admob.DidRewardedAdLoaded", void());
    ORV_CALLBACK_TYPE(DidRewardedAdFailedToLoad, "Orv.Admob.DidRewardedAdFailedToLoad", void(ErrorPtr error));
    ORV_CALLBACK_TYPE(DidRewardedAdOpened, "Orv.Admob.DidRewardedAdOpened", void());
    ORV_CALLBACK_TYPE(DidRewardedAdClosed, "Orv.Admob.DidRewardedAdClosed", void());
    ORV_CALLBACK_TYPE(DidRewardedAdFailedToShow, "Orv.Admob.DidRewardedAdFailedToShow", void(ErrorPtr error));
    ORV_CALLBACK_TYPE(DidUserEarnedReward, "Orv.Admob.DidUserEarnedReward",
                      void(std::optional<std::string> type, int32_t amount));

#define ORV_ADMOB_PROPERTY(Type, field)                                                   \
    std::shared_ptr<Type> Type##Callback() const { return field; }                        \
    void Set##Type##Callback(std::shared_ptr<Type> v) { field = std::move(v); }
    // Each may be unset (null).
    ORV_ADMOB_PROPERTY(DidRewardedAdLoaded, m_didRewardedAdLoaded)
    ORV_ADMOB_PROPERTY(DidRewardedAdFailedToLoad, m_didRewardedAdFailedToLoad)
    ORV_ADMOB_PROPERTY(DidRewardedAdOpened, m_didRewardedAdOpened)
    ORV_ADMOB_PROPERTY(DidRewardedAdClosed, m_didRewardedAdClosed)
    ORV_ADMOB_PROPERTY(DidRewardedAdFailedToShow, m_didRewardedAdFailedToShow)
    ORV_ADMOB_PROPERTY(DidUserEarnedReward, m_didUserEarnedReward)
#undef ORV_ADMOB_PROPERTY

private:
    std::shared_ptr<DidRewardedAdLoaded> m_didRewardedAdLoaded;
    std::shared_ptr<DidRewardedAdFailedToLoad> m_didRewardedAdFailedToLoad;
    std::shared_ptr<DidRewardedAdOpened> m_didRewardedAdOpened;
    std::shared_ptr<DidRewardedAdClosed> m_didRewardedAdClosed;
    std::shared_ptr<DidRewardedAdFailedToShow> m_didRewardedAdFailedToShow;
    std::shared_ptr<DidUserEarnedReward> m_didUserEarnedReward;
};

// An ad request for the host activity: texts start null, the orientation 0.
class AdInfo {
public:
    using Text = std::optional<std::string>;
    Text AdID;
    int32_t Orientation = 0;
    Text Uid;
    Text MediaExtra;
    Text Extra;
    Text AdsType;
    Text EventId;

    // The request as the host reads it: one compact JSON object, keys in a fixed order, null for
    // a null text.
    std::string ToJson() const;
};

// Hands ad requests to the host activity ("watchRewardVideoAd"); it reports nothing back here.
class AdControl {
public:
    static std::shared_ptr<AdControl> Instance();
    // A null record is refused; a missing or failing host method throws to the caller.
    void Watch(const std::shared_ptr<AdInfo>& info);
    void WatchInfo(const std::string& json);
};

}  // namespace Orv
