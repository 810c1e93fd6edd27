/*
 * Binds I18nUtils as a script class based on engine::Behaviour; Instance is read-only, and writes
 * to CurLang go through SetCurLang.
 */
#include "lua/Bind.h"
#include "native/I18nUtils.h"
#include "scripting/Wraps.h"

using Orv::I18nUtils;

void Orv_I18nUtilsWrap::Register(lua::Registrar& r) {
    r.BeginClass<I18nUtils, engine::Behaviour>("I18nUtils");
    r.RegVar("Instance", lua::Getter<&I18nUtils::Instance>, nullptr);
    r.RegVar("CurLang", lua::Getter<&I18nUtils::CurLang>, lua::Setter<&I18nUtils::SetCurLang>);
    r.EndClass();
}
