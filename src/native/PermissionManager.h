#pragma once
// Asks the platform for a runtime permission and reports the answer to scripts once.
#include <memory>

#include "engine/Delegate.h"
#include "native/NativeHelper.h"

namespace Orv {

class PermissionManager {
public:
    ORV_CALLBACK_TYPE(DidPermissionGrantedDelegate, "Orv.PermissionManager.DidPermissionGrantedDelegate", void());
    ORV_CALLBACK_TYPE(DidPermissionDeniedDelegate, "Orv.PermissionManager.DidPermissionDeniedDelegate", void());

    // One-shot callbacks: each is cleared after it fires. Null means none.
    static inline std::shared_ptr<DidPermissionGrantedDelegate> DidPermissionGranted;
    static inline std::shared_ptr<DidPermissionDeniedDelegate> DidPermissionDenied;

    static void RequestPermission();
    // Reverse-call targets (main thread). A raising callback is still cleared and the line still
    // written; the error is raised after that.
    static void OnPermissionGranted(StringDictionary& param);
    static void OnPermissionDenied(StringDictionary& param);
};

}  // namespace Orv
