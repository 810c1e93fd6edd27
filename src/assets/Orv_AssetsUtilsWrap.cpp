#include "assets/AssetsUtils.h"
#include "lua/Bind.h"
#include "scripting/Wraps.h"

using Orv::AssetsUtils;

void Orv_AssetsUtilsWrap::Register(lua::Registrar& r) {
    r.BeginClass<AssetsUtils, engine::Behaviour>("AssetsUtils");
    r.RegFunction("UnloadAll", lua::Function<&AssetsUtils::UnloadAll>);
    r.RegFunction("InitManifest", lua::Function<&AssetsUtils::InitManifest>);
    r.RegVar("Instance", lua::Getter<&AssetsUtils::Instance>, nullptr);
    r.EndClass();
}
