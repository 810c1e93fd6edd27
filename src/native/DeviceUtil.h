#pragma once
// Device, network and application facts, the CPU kind, the safe-area inset and the restart.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Orv {

class KelDirectoryStringString;

class DeviceUtil {
public:
    enum class CpuType { unknown = 0, arm = 1, aarch64 = 2, x86_64 = 3, i686 = 4 };

    static bool NetAvailable();
    static bool IsWifi();
    static std::string GetSystemLanguage();
    static std::string UUID();
    static std::string DeviceModel();
    static std::string SystemVersion();
    static std::string Version();
    static std::string DeviceType() { return "Android"; }
    static bool IsIOS();
    static bool IsAndroid();
    static bool IsWebGL();
    static std::string BundleIdentifier();
    // The installed package's version code, from the host activity's package manager.
    static std::string Build();
    // unknown off Android; on Android the host's Java side names the architecture.
    static CpuType CPU();
    static const char* CpuTypeName(CpuType t);

    static bool JoinQQGroup(const std::shared_ptr<KelDirectoryStringString>& param);
    // param must not be nil.
    static std::optional<std::string> GetMetaData(const std::shared_ptr<KelDirectoryStringString>& param);
    static void DoRestart(int32_t time);
    static float GetSafeInsetTop(bool landscape);
    static bool IsSupportMethod(const std::optional<std::string>& method);
};

}  // namespace Orv
