#include "lua/Bind.h"
#include "scripting/Wraps.h"
#include "update/ZLibUtils.h"

void Orv_ZLibUtilsWrap::Register(lua::Registrar& r) {
    using Orv::ZLibUtils;
    r.BeginClass<ZLibUtils>("ZLibUtils");
    r.RegFunction("UnzipBase64ToString", lua::Function<&ZLibUtils::UnzipBase64ToString>);
    r.RegFunction("New", lua::New<lua::Ctor<ZLibUtils>>);
    r.EndClass();
}
