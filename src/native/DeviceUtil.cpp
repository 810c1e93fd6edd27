/*
 * Answers questions about the device, network and application from three sources: the engine's own
 * values, the host activity, and static methods of a Java class. It keeps no state, so each call
 * asks afresh. Failures differ by method: Build and GetMetaData throw when something they need is
 * null, while CPU catches standard exceptions and answers unknown.
 */
#include "DeviceUtil.h"

#include <stdexcept>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Screen.h"
#include "engine/SystemInfo.h"
#include "native/HostActivity.h"
#include "native/KelDirectoryStringString.h"
#include "native/NativeBridge.h"
#include "network/NetworkState.h"

namespace Orv {

using engine::Application;
using engine::RuntimePlatform;

bool DeviceUtil::NetAvailable() {
    // Everything except NotReachable counts, so mobile data is enough here, whereas IsWifi asks
    // for the local network.
    return network::NetworkState::internetReachability() != network::NetworkReachability::NotReachable;
}
bool DeviceUtil::IsWifi() {
    return network::NetworkState::internetReachability() == network::NetworkReachability::ReachableViaLocalAreaNetwork;
}
std::string DeviceUtil::GetSystemLanguage() { return Application::systemLanguage(); }
std::string DeviceUtil::UUID() { return engine::SystemInfo::deviceUniqueIdentifier(); }
std::string DeviceUtil::DeviceModel() { return engine::SystemInfo::deviceModel(); }
std::string DeviceUtil::SystemVersion() { return Application::version(); }
std::string DeviceUtil::Version() { return Application::version(); }
bool DeviceUtil::IsIOS() { return Application::platform() == RuntimePlatform::IOS; }
bool DeviceUtil::IsAndroid() { return Application::platform() == RuntimePlatform::Android; }
bool DeviceUtil::IsWebGL() { return Application::platform() == RuntimePlatform::WebGLPlayer; }
std::string DeviceUtil::BundleIdentifier() { return Application::identifier(); }

// Follows Android's own path: activity, package manager, package info, versionCode. The number is
// returned as decimal text, so 120 becomes "120".
std::string DeviceUtil::Build() {
    java::Value manager = HostActivityCall::Call("getPackageManager");
    // Each step needs the object from the one before, so a null is reported with the name of the
    // call that gave it.
    if (!manager.object) throw std::runtime_error("DeviceUtil.Build: getPackageManager gave no object");
    // The 0 is Android's flags argument and asks for no optional package details.
    java::Value info = manager.object->CallMethod("getPackageInfo", {java::Value::String(Application::identifier()), java::Value::Int(0)});
    if (!info.object) throw std::runtime_error("DeviceUtil.Build: getPackageInfo gave no object");
    const int32_t code = info.object->GetIntField("versionCode");
    engine::Debug::Log("versionCode:" + std::to_string(code));
    return std::to_string(code);
}

DeviceUtil::CpuType DeviceUtil::CPU() {
    // Leaves before any Java call, since the class asked below belongs to the Android host.
    if (Application::platform() != RuntimePlatform::Android) return CpuType::unknown;
    std::optional<std::string> name;
    try {
        name = NativeBridge::CallStaticStringMethod("com/orv/lib/Device", "determineTermuxArchName",
                                                    std::make_shared<StringDictionary>());
    } catch (const std::exception& e) {
        // The CPU kind never fails: an architecture that cannot be asked for is unknown.
        engine::Debug::LogWarning(std::string("DeviceUtil.CPU: ") + e.what());
        return CpuType::unknown;
    }
    if (!name) return CpuType::unknown;
    // Names must match exactly, including case: "aarch64" is recognised, while "arm64" or "armv7l"
    // ends as unknown.
    if (*name == "arm") return CpuType::arm;
    if (*name == "aarch64") return CpuType::aarch64;
    if (*name == "x86_64") return CpuType::x86_64;
    if (*name == "i686") return CpuType::i686;
    return CpuType::unknown;
}

// The reverse of the mapping in CPU(); values outside the enum also read "unknown".
const char* DeviceUtil::CpuTypeName(CpuType t) {
    switch (t) {
        case CpuType::arm: return "arm";
        case CpuType::aarch64: return "aarch64";
        case CpuType::x86_64: return "x86_64";
        case CpuType::i686: return "i686";
        default: return "unknown";
    }
}

// The parameter is handed over as it is, null included, unlike in GetMetaData.
bool DeviceUtil::JoinQQGroup(const std::shared_ptr<KelDirectoryStringString>& param) {
    return NativeBridge::CallStaticBoolMethodByKel("com/orv/lib/Device", "joinQQGroup", param);
}

std::optional<std::string> DeviceUtil::GetMetaData(const std::shared_ptr<KelDirectoryStringString>& param) {
    // Needed because param->Data() below reads through the pointer.
    if (!param) throw std::invalid_argument("DeviceUtil.GetMetaData: param is nil");
    return NativeBridge::CallStaticStringMethod("com/orv/lib/Device", "getMetaData", param->Data());
}

void DeviceUtil::DoRestart(int32_t time) { HostActivityCall::Call("doRestart", {java::Value::Int(time)}); }

// Gives the length the safe area takes off the screen along one axis: width in landscape, height
// otherwise. In portrait, a height of 2400 with a safe height of 2300 gives 100; a safe area
// filling the screen gives 0.
float DeviceUtil::GetSafeInsetTop(bool landscape) {
    const engine::Rect safe = engine::Screen::safeArea();
    return landscape ? static_cast<float>(engine::Screen::width()) - safe.width
                     : static_cast<float>(engine::Screen::height()) - safe.height;
}

// The host activity decides; an absent name is still passed on to it.
bool DeviceUtil::IsSupportMethod(const std::optional<std::string>& method) {
    return HostActivityCall::CallBool("IsSupportMethod", {java::Value::String(method)});
}

}  // namespace Orv
