/*
 * Binds the static Get and Unload together with the EnableArabic switch, which scripts can read
 * and write; no constructor is registered.
 */
#include "lua/Bind.h"
#include "native/Lang.h"
#include "scripting/Wraps.h"

using Orv::Lang;

void Orv_LangWrap::Register(lua::Registrar& r) {
    r.BeginClass<Lang>("Lang");
    r.RegFunction("Get", lua::Function<&Lang::Get>);
    r.RegFunction("Unload", lua::Function<&Lang::Unload>);
    r.RegVar("EnableArabic", lua::Getter<&Lang::EnableArabic>, lua::Setter<&Lang::EnableArabic>);
    r.EndClass();
}
