#pragma once
// Rewarded video adverts: reports loading, showing, closing and the earned reward to scripts.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/Error.h"
#include "engine/Delegate.h"

namespace Orv {

class Admob {
public:
    // A result of events 40 to 45 on the main thread.
    static void Operate(ErrorPtr error, std::optional<std::string> type, int32_t amount, int32_t eventType) {}

    ORV_CALLBACK_TYPE(DidRewardedAdLoaded, "Orv.Admob.DidRewardedAdLoaded", void());
    ORV_CALLBACK_TYPE(DidRewardedAdFailedToLoad, "Orv.Admob.DidRewardedAdFailedToLoad", void(ErrorPtr error));
    ORV_CALLBACK_TYPE(DidRewardedAdOpened, "Orv.Admob.DidRewardedAdOpened", void());
    ORV_CALLBACK_TYPE(DidRewardedAdClosed, "Orv.Admob.DidRewardedAdClosed", void());
    ORV_CALLBACK_TYPE(DidRewardedAdFailedToShow, "Orv.Admob.DidRewardedAdFailedToShow", void(ErrorPtr error));
    ORV_CALLBACK_TYPE(DidUserEarnedReward, "Orv.Admob.DidUserEarnedReward",
                      void(std::optional<std::string> type, int32_t amount));

    // Each may be null (no callback).
    std::shared_ptr<DidRewardedAdLoaded> DidRewardedAdLoadedCallback;
    std::shared_ptr<DidRewardedAdFailedToLoad> DidRewardedAdFailedToLoadCallback;
    std::shared_ptr<DidRewardedAdOpened> DidRewardedAdOpenedCallback;
    std::shared_ptr<DidRewardedAdClosed> DidRewardedAdClosedCallback;
    std::shared_ptr<DidRewardedAdFailedToShow> DidRewardedAdFailedToShowCallback;
    std::shared_ptr<DidUserEarnedReward> DidUserEarnedRewardCallback;
};

}  // namespace Orv
