#pragma once
// Remote notifications: reports the device token of a finished registration to scripts.
#include <memory>
#include <optional>
#include <string>

#include "engine/Delegate.h"

namespace Orv {

class RemotePush {
public:
    ORV_CALLBACK_TYPE(DidRegisterFinish, "Orv.RemotePush.DidRegisterFinish", void(std::optional<std::string> token));

    // May be null (no callback).
    std::shared_ptr<DidRegisterFinish> DidRegisterFinishCallback;
};

}  // namespace Orv
