#pragma once
// Coordinates the host's splash screens with the first frame and tells scripts when the last
// one has finished.
#include <memory>

#include "engine/Delegate.h"
#include "native/NativeHelper.h"

namespace Orv {

class SlashManager {
public:
    ORV_CALLBACK_TYPE(DidAllSplashFinishedDelegate, "Orv.SlashManager.DidAllSplashFinishedDelegate", void());

    // One-shot; null means none.
    static inline std::shared_ptr<DidAllSplashFinishedDelegate> DidAllSplashFinished;
    static inline bool IsNotified = false;

    // Tells the host once per process that the first frame is done.
    static void NotifyFirstFrameFinish();
    static bool HasSplash();
    // Reverse-call target (main thread): the callback once, the line, then the in-game services
    // start, each even when an earlier step raised; the first error is raised after them.
    static void OnAllSplashFinish(StringDictionary& param);
};

}  // namespace Orv
