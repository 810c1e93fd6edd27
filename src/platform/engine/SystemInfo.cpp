/*
 * Keeps the device facts in one function-local static that is built with its defaults on first
 * use. The string getters return references into it, so a reference held across a set reads the
 * new value.
 */
#include "SystemInfo.h"

namespace engine {

namespace {
struct Facts {
    std::string model = "Orv Headless";
    std::string id = "00000000-0000-0000-0000-000000000000";
    bool imageEffects = true;
};
Facts& F() {
    static Facts f;
    return f;
}
}  // namespace

const std::string& SystemInfo::deviceModel() { return F().model; }
void SystemInfo::SetDeviceModel(const std::string& model) { F().model = model; }
const std::string& SystemInfo::deviceUniqueIdentifier() { return F().id; }
void SystemInfo::SetDeviceUniqueIdentifier(const std::string& id) { F().id = id; }
bool SystemInfo::supportsImageEffects() { return F().imageEffects; }
void SystemInfo::SetSupportsImageEffects(bool supported) { F().imageEffects = supported; }

}  // namespace engine
