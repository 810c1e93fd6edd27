#include "DeviceUtil.h"

#include "engine/Application.h"
#include "java/JavaHost.h"

namespace Orv {

DeviceUtil::CpuType DeviceUtil::CPU() {
    if (engine::Application::platform() != engine::RuntimePlatform::Android) return CpuType::unknown;
    auto name = java::JavaHost::CallStatic("com/orv/lib/Device", "determineTermuxArchName", {});
    if (!name) return CpuType::unknown;
    if (*name == "arm") return CpuType::arm;
    if (*name == "aarch64") return CpuType::aarch64;
    if (*name == "x86_64") return CpuType::x86_64;
    if (*name == "i686") return CpuType::i686;
    return CpuType::unknown;
}

const char* DeviceUtil::CpuTypeName(CpuType t) {
    switch (t) {
        case CpuType::arm: return "arm";
        case CpuType::aarch64: return "aarch64";
        case CpuType::x86_64: return "x86_64";
        case CpuType::i686: return "i686";
        default: return "unknown";
    }
}

}  // namespace Orv
