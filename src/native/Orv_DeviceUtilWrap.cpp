/*
 * Binds the device helpers into one Lua class. The actions and queries that are called go in as
 * static functions, and the device and platform facts go in as variables without a setter. Scripts
 * can therefore use all but New without creating an object.
 */
#include "lua/Bind.h"
#include "native/DeviceUtil.h"
#include "native/KelDirectoryStringString.h"
#include "scripting/Wraps.h"

using Orv::DeviceUtil;

void Orv_DeviceUtilWrap::Register(lua::Registrar& r) {
    r.BeginClass<DeviceUtil>("DeviceUtil");
    r.RegFunction("New", lua::New<lua::Ctor<DeviceUtil>>);
    r.RegFunction("JoinQQGroup", lua::Function<&DeviceUtil::JoinQQGroup>);
    r.RegFunction("GetMetaData", lua::Function<&DeviceUtil::GetMetaData>);
    r.RegFunction("DoRestart", lua::Function<&DeviceUtil::DoRestart>);
    r.RegFunction("GetSafeInsetTop", lua::Function<&DeviceUtil::GetSafeInsetTop>);
    r.RegFunction("IsSupportMethod", lua::Function<&DeviceUtil::IsSupportMethod>);
    // From here on the setter slot is null, so a script can read these values but has no way to
    // assign them.
    r.RegVar("NetAvailable", lua::Getter<&DeviceUtil::NetAvailable>, nullptr);
    r.RegVar("IsWifi", lua::Getter<&DeviceUtil::IsWifi>, nullptr);
    // Registered as a variable despite the verb in its name: scripts read it like a field and do
    // not call it.
    r.RegVar("GetSystemLanguage", lua::Getter<&DeviceUtil::GetSystemLanguage>, nullptr);
    r.RegVar("UUID", lua::Getter<&DeviceUtil::UUID>, nullptr);
    r.RegVar("DeviceModel", lua::Getter<&DeviceUtil::DeviceModel>, nullptr);
    r.RegVar("SystemVersion", lua::Getter<&DeviceUtil::SystemVersion>, nullptr);
    r.RegVar("Version", lua::Getter<&DeviceUtil::Version>, nullptr);
    r.RegVar("DeviceType", lua::Getter<&DeviceUtil::DeviceType>, nullptr);
    r.RegVar("IsIOS", lua::Getter<&DeviceUtil::IsIOS>, nullptr);
    r.RegVar("IsAndroid", lua::Getter<&DeviceUtil::IsAndroid>, nullptr);
    r.RegVar("IsWebGL", lua::Getter<&DeviceUtil::IsWebGL>, nullptr);
    r.RegVar("BundleIdentifier", lua::Getter<&DeviceUtil::BundleIdentifier>, nullptr);
    r.RegVar("Build", lua::Getter<&DeviceUtil::Build>, nullptr);
    r.RegVar("CPU", lua::Getter<&DeviceUtil::CPU>, nullptr);
    r.EndClass();
}
