#pragma once
// Asks the platform for a runtime permission and reports the answer to scripts.
#include <memory>

#include "engine/Delegate.h"

namespace Orv {

class PermissionManager {
public:
    ORV_CALLBACK_TYPE(DidPermissionGrantedDelegate, "Orv.PermissionManager.DidPermissionGrantedDelegate", void());
    ORV_CALLBACK_TYPE(DidPermissionDeniedDelegate, "Orv.PermissionManager.DidPermissionDeniedDelegate", void());

    // Each may be null (no callback).
    std::shared_ptr<DidPermissionGrantedDelegate> DidPermissionGranted;
    std::shared_ptr<DidPermissionDeniedDelegate> DidPermissionDenied;
};

}  // namespace Orv
