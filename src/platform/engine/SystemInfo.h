#pragma once
// Facts about the device the engine runs on; settable by the player and tests.
#include <string>

namespace engine {

class SystemInfo {
public:
    static const std::string& deviceModel();
    static void SetDeviceModel(const std::string& model);
    // A stable identifier of the device.
    static const std::string& deviceUniqueIdentifier();
    static void SetDeviceUniqueIdentifier(const std::string& id);
    // Whether cameras may post-process what they render (true unless a test says otherwise).
    static bool supportsImageEffects();
    static void SetSupportsImageEffects(bool supported);
};

}  // namespace engine
