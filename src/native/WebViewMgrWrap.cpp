// The web-view manager as scripts see it (global table).
#include "lua/Bind.h"
#include "native/WebViewMgr.h"
#include "scripting/Wraps.h"

using Orv::WebViewMgr;

// Exposes six methods to scripts between BeginClass and EndClass, with engine::Behaviour as the
// base. The script names are separate strings, so renaming a C++ method leaves them unchanged.
// GetWebView and RegisterType are not registered here.
void WebViewMgrWrap::Register(lua::Registrar& r) {
    r.BeginClass<WebViewMgr, engine::Behaviour>("WebViewMgr");
    r.RegFunction("SetUrl", lua::Method<&WebViewMgr::SetUrl>);
    r.RegFunction("SetLogLevel", lua::Method<&WebViewMgr::SetLogLevel>);
    r.RegFunction("AddSslExceptionDomain", lua::Method<&WebViewMgr::AddSslExceptionDomain>);
    r.RegFunction("RemoveSslExceptionDomain", lua::Method<&WebViewMgr::RemoveSslExceptionDomain>);
    r.RegFunction("AddPermissionTrustDomain", lua::Method<&WebViewMgr::AddPermissionTrustDomain>);
    r.RegFunction("RemovePermissionTrustDomain", lua::Method<&WebViewMgr::RemovePermissionTrustDomain>);
    r.EndClass();
}
