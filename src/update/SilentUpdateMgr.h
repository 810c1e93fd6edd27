#pragma once
// The silent updater: downloads and unpacks content in the background and lets scripts hold the
// game while content that a load needs is still coming.
#include <cstdint>
#include <memory>

#include "app/Error.h"
#include "engine/Delegate.h"

class SilentUpdateMgr {
public:
    // Asked to open a wait; true marks the wait open.
    ORV_CALLBACK_TYPE(OpenWaitCallBack, "SilentUpdateMgr.OpenWaitCallBack", bool());
    ORV_CALLBACK_TYPE(GetProgressCallBack, "SilentUpdateMgr.GetProgressCallBack",
                      void(int32_t step, int32_t curCount, int32_t totalCount));
    ORV_CALLBACK_TYPE(EndWaitCallBack, "SilentUpdateMgr.EndWaitCallBack", void(Orv::ErrorPtr error));

    // Set by scripts; each may be null (no callback).
    std::shared_ptr<OpenWaitCallBack> mOpenWaitCallBack;
    std::shared_ptr<GetProgressCallBack> mGetProgressCallBack;
    std::shared_ptr<EndWaitCallBack> mEndWaitCallBack;
};
