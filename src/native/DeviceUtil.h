#pragma once
#include <string>

namespace Orv {

class DeviceUtil {
public:
    enum class CpuType { unknown = 0, arm = 1, aarch64 = 2, x86_64 = 3, i686 = 4 };
    // unknown off Android; on Android the host's Java side names the architecture.
    static CpuType CPU();
    static const char* CpuTypeName(CpuType t);
};

}  // namespace Orv
