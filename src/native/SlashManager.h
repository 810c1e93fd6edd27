#pragma once
// Plays the start-up splash screens and tells scripts when the last one has finished.
#include <memory>

#include "engine/Delegate.h"

namespace Orv {

class SlashManager {
public:
    ORV_CALLBACK_TYPE(DidAllSplashFinishedDelegate, "Orv.SlashManager.DidAllSplashFinishedDelegate", void());

    // May be null (no callback).
    std::shared_ptr<DidAllSplashFinishedDelegate> DidAllSplashFinished;
};

}  // namespace Orv
