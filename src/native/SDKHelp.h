#pragma once
// Small script helpers beside the native services.
#include <memory>
#include <optional>
#include <string>

#include "native/NativeHelper.h"

namespace Orv {

struct SDKHelp {
    // The analytics service's own CommitCustomEvent is the working one; this does nothing.
    static void CommitCustomEvent(const std::optional<std::string>& eventId, const std::shared_ptr<StringDictionary>& eventData) {}
    static std::string GetIOSVersion() { return std::string(); }
    // Switches the engine log on.
    static void LogEnable();
    static void WatchInfo(const std::optional<std::string>& info) {}
};

}  // namespace Orv
