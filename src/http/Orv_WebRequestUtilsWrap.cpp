/*
 * Exposes WebRequestUtils to Lua as a class derived from Behaviour.
 */
#include "http/WebRequestUtils.h"
#include "lua/Bind.h"
#include "scripting/DelegateBridge.h"
#include "scripting/Wraps.h"

using Orv::WebRequestUtils;

void Orv_WebRequestUtilsWrap::Register(lua::Registrar& r) {
    r.BeginClass<WebRequestUtils, engine::Behaviour>("WebRequestUtils");
    r.RegFunction("RequestGetText", lua::Method<&WebRequestUtils::RequestGetText>);
    r.RegFunction("RequestGetData", lua::Method<&WebRequestUtils::RequestGetData>);
    // GetText and GetData return an enumerator for the script to run; the Request forms above
    // start it themselves.
    r.RegFunction("GetText", lua::Method<&WebRequestUtils::GetText>);
    r.RegFunction("GetData", lua::Method<&WebRequestUtils::GetData>);
    r.RegVar("Instance", lua::Getter<&WebRequestUtils::Instance>, nullptr);
    r.EndClass();
}
