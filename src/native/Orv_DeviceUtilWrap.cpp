#include "lua/Bind.h"
#include "native/DeviceUtil.h"
#include "scripting/Wraps.h"

using Orv::DeviceUtil;

void Orv_DeviceUtilWrap::Register(lua::Registrar& r) {
    r.BeginClass<DeviceUtil>("DeviceUtil");
    r.RegVar("CPU", lua::Getter<&DeviceUtil::CPU>, nullptr);
    r.EndClass();
}
