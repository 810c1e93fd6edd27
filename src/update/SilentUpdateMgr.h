#pragma once
// The silent updater: downloads and unpacks content in the background and lets scripts hold the
// game while content that a load needs is still coming.
#include <cstdint>
#include <memory>
#include <string>

#include "app/Error.h"
#include "engine/Delegate.h"

class SilentUpdateMgr {
public:
    // The single silent updater, made on first use (main thread only).
    static SilentUpdateMgr& Instance();

    // The last step of the launch sequence: reads the silent updater's state. Nothing yet.
    void Init();

    // Asked by the bundle loader with the name of a bundle that failed to load (the name is not
    // read). When no wait is open and a download or unpack step runs, asks mOpenWaitCallBack; a
    // true answer opens the wait until the unpack completes. Nothing happens otherwise.
    void WaitUpdate(const std::string& fullName);
    // Asked to open a wait; true marks the wait open.
    ORV_CALLBACK_TYPE(OpenWaitCallBack, "SilentUpdateMgr.OpenWaitCallBack", bool());
    ORV_CALLBACK_TYPE(GetProgressCallBack, "SilentUpdateMgr.GetProgressCallBack",
                      void(int32_t step, int32_t curCount, int32_t totalCount));
    ORV_CALLBACK_TYPE(EndWaitCallBack, "SilentUpdateMgr.EndWaitCallBack", void(Orv::ErrorPtr error));

    // Set by scripts; each may be null (no callback).
    std::shared_ptr<OpenWaitCallBack> mOpenWaitCallBack;
    std::shared_ptr<GetProgressCallBack> mGetProgressCallBack;
    std::shared_ptr<EndWaitCallBack> mEndWaitCallBack;

private:
    bool m_waitOpen = false;
    bool m_stepRunning = false;  // a download or unpack step is under way (none runs yet)
};
