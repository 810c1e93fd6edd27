#pragma once
// Sharing through the platform's social services: reports the end of a share, a like and an
// invitation to scripts.
#include <memory>

#include "app/Error.h"
#include "engine/Delegate.h"

namespace Orv {

class Share {
public:
    // A result of events 46 to 48 on the main thread.
    static void Operate(ErrorPtr error, int32_t eventType) {}

    ORV_CALLBACK_TYPE(DidShareFinish, "Orv.Share.DidShareFinish", void(ErrorPtr error));
    ORV_CALLBACK_TYPE(DidLikeFinish, "Orv.Share.DidLikeFinish", void(ErrorPtr error));
    ORV_CALLBACK_TYPE(DidInviteFinish, "Orv.Share.DidInviteFinish", void(ErrorPtr error));

    // Each may be null (no callback).
    std::shared_ptr<DidShareFinish> DidShareFinishCallback;
    std::shared_ptr<DidLikeFinish> DidLikeFinishCallback;
    std::shared_ptr<DidInviteFinish> DidInviteFinishCallback;
};

}  // namespace Orv
