/*
 * Exposes HttpRequest to Lua, so that a script can describe a request by address, parameters,
 * method, body and fallback hosts.
 */
#include "http/HttpRequest.h"
#include "lua/Bind.h"
#include "scripting/DelegateBridge.h"
#include "scripting/Wraps.h"

using Orv::HttpRequest;

void Orv_HttpRequestWrap::Register(lua::Registrar& r) {
    r.BeginClass<HttpRequest>("HttpRequest");
    r.RegFunction("AddParam", lua::Method<&HttpRequest::AddParam>);
    r.RegFunction("SetUrl", lua::Method<&HttpRequest::SetUrl>);
    r.RegFunction("GetURL", lua::Method<&HttpRequest::GetURL>);
    // SetPostMethod and SetGetMethod write the same field as the HttpMethod property below, so the
    // last write wins.
    r.RegFunction("SetPostMethod", lua::Method<&HttpRequest::SetPostMethod>);
    r.RegFunction("SetGetMethod", lua::Method<&HttpRequest::SetGetMethod>);
    r.RegFunction("GetFinalURL", lua::Method<&HttpRequest::GetFinalURL>);
    r.RegFunction("CurCandidateURL", lua::Method<&HttpRequest::CurCandidateURL>);
    r.RegFunction("MoveNextCandidateHost", lua::Method<&HttpRequest::MoveNextCandidateHost>);
    r.RegFunction("New", lua::New<lua::Ctor<HttpRequest, std::optional<std::string>>>);
    // These properties go through accessor methods, not fields.
    r.RegVar("Timeout", lua::Getter<&HttpRequest::Timeout>, lua::Setter<&HttpRequest::SetTimeout>);
    r.RegVar("HttpMethod", lua::Getter<&HttpRequest::HttpMethod>, lua::Setter<&HttpRequest::SetHttpMethod>);
    r.RegVar("HttpBody", lua::Getter<&HttpRequest::HttpBody>, lua::Setter<&HttpRequest::SetHttpBody>);
    // Assigning a text here also rebuilds the list that MoveNextCandidateHost walks, so set it
    // before the first move.
    r.RegVar("CandidateHosts", lua::Getter<&HttpRequest::CandidateHosts>, lua::Setter<&HttpRequest::SetCandidateHosts>);
    r.EndClass();
}
