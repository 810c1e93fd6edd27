/*
 * Exposes HttpURL to Lua, with its fields as properties that can be read and written directly.
 */
#include "http/HttpURL.h"
#include "lua/Bind.h"
#include "scripting/DelegateBridge.h"
#include "scripting/Wraps.h"

using Orv::HttpURL;

void Orv_HttpURLWrap::Register(lua::Registrar& r) {
    r.BeginClass<HttpURL>("HttpURL");
    r.RegFunction("Parse", lua::Method<&HttpURL::Parse>);
    r.RegFunction("ReplaceHostWithPort", lua::Method<&HttpURL::ReplaceHostWithPort>);
    r.RegFunction("New", lua::New<lua::Ctor<HttpURL>>);
    // A write here stores the text alone: host, port and IsHttps keep their old values until Parse
    // is called. Likewise, writing Host or Port does not change Url.
    r.RegVar("Url", lua::Getter<&HttpURL::Url>, lua::Setter<&HttpURL::Url>);
    r.RegVar("Host", lua::Getter<&HttpURL::Host>, lua::Setter<&HttpURL::Host>);
    r.RegVar("Port", lua::Getter<&HttpURL::Port>, lua::Setter<&HttpURL::Port>);
    r.RegVar("HostWithPort", lua::Getter<&HttpURL::HostWithPort>, lua::Setter<&HttpURL::HostWithPort>);
    r.RegVar("IsIP", lua::Getter<&HttpURL::IsIP>, lua::Setter<&HttpURL::IsIP>);
    r.RegVar("IsHttps", lua::Getter<&HttpURL::IsHttps>, lua::Setter<&HttpURL::IsHttps>);
    r.EndClass();
}
