#include "lua/Bind.h"
#include "native/Lang.h"
#include "scripting/Wraps.h"

void Orv_LangWrap::Register(lua::Registrar& r) {
    r.BeginClass<Orv::Lang>("Lang");
    r.RegFunction("Unload", lua::Function<&Orv::Lang::Unload>);
    r.EndClass();
}
