#pragma once
// Remote notifications: reports the device token of a finished registration to scripts.
#include <memory>
#include <optional>
#include <string>

#include "engine/Delegate.h"

namespace Orv {

class RemotePush {
public:
    // The result of event 39 on the main thread.
    static void Operate(std::optional<std::string> token) {}

    ORV_CALLBACK_TYPE(DidRegisterFinish, "Orv.RemotePush.DidRegisterFinish", void(std::optional<std::string> token));

    // May be null (no callback).
    std::shared_ptr<DidRegisterFinish> DidRegisterFinishCallback;
};

}  // namespace Orv
