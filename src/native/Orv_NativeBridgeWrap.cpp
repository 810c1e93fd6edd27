#include "lua/Bind.h"
#include "native/NativeBridge.h"
#include "scripting/Wraps.h"

void Orv_NativeBridgeWrap::Register(lua::Registrar& r) {
    r.BeginClass<Orv::NativeBridge>("NativeBridge");
    r.RegFunction("Init", lua::Function<&Orv::NativeBridge::Init>);
    r.EndClass();
}
