// The web-view stand-in's view as scripts see it (global table).
#include "lua/Bind.h"
#include "scripting/DelegateBridge.h"
#include "scripting/Wraps.h"
#include "webview/WebViewObject.h"

using webview::WebViewObject;

namespace {

bool Show(WebViewObject& v) { return v.Show(); }
bool Hide(WebViewObject& v) { return v.Hide(); }
// Returns the address as a copy, so the caller's string does not change when the view loads
// another page.
std::string Url(WebViewObject& v) { return v.url(); }
bool Visible(WebViewObject& v) { return v.visible(); }

}  // namespace

void WebViewObjectWrap::Register(lua::Registrar& r) {
    r.BeginClass<WebViewObject, engine::Behaviour>("WebViewObject");
    // Members bound directly expose the C++ signature as it stands; Show, Hide, Url and Visible go
    // through the small functions above, which fix the argument list to the view alone.
    r.RegFunction("Load", lua::Method<&WebViewObject::Load>);
    r.RegFunction("Show", lua::Method<&Show>);
    r.RegFunction("Hide", lua::Method<&Hide>);
    // Bound with lua::Function rather than lua::Method, so it is called without a view object,
    // unlike its neighbours.
    r.RegFunction("SetLogLevel", lua::Function<&WebViewObject::SetLogLevel>);
    r.RegFunction("AddSslExceptionDomain", lua::Method<&WebViewObject::AddSslExceptionDomain>);
    r.RegFunction("RemoveSslExceptionDomain", lua::Method<&WebViewObject::RemoveSslExceptionDomain>);
    r.RegFunction("AddPermissionTrustDomain", lua::Method<&WebViewObject::AddPermissionTrustDomain>);
    r.RegFunction("RemovePermissionTrustDomain", lua::Method<&WebViewObject::RemovePermissionTrustDomain>);
    r.RegFunction("UpdateFrame", lua::Method<&WebViewObject::UpdateFrame>);
    r.RegFunction("CleanCache", lua::Method<&WebViewObject::CleanCache>);
    // Url and Visible have no setter: scripts change them only indirectly, through calls such as
    // Load, Show and Hide.
    r.RegVar("Url", lua::Getter<&Url>, nullptr);
    r.RegVar("Visible", lua::Getter<&Visible>, nullptr);
    // The same member pointer serves as getter and setter, so a script's assignment lands directly
    // in the view's field and no method of the view runs at that moment.
    r.RegVar("backButtonEnabled", lua::Getter<&WebViewObject::backButtonEnabled>,
             lua::Setter<&WebViewObject::backButtonEnabled>);
    r.RegVar("zoomEnabled", lua::Getter<&WebViewObject::zoomEnabled>, lua::Setter<&WebViewObject::zoomEnabled>);
    // Each callback property is a single field, not a list: assigning a second function replaces
    // the first. A script that wants both must call them from one function.
    r.RegVar("onMessageReceived", lua::Getter<&WebViewObject::onMessageReceived>,
             lua::Setter<&WebViewObject::onMessageReceived>);
    r.RegVar("onPageStarted", lua::Getter<&WebViewObject::onPageStarted>, lua::Setter<&WebViewObject::onPageStarted>);
    r.RegVar("onPageFinished", lua::Getter<&WebViewObject::onPageFinished>, lua::Setter<&WebViewObject::onPageFinished>);
    r.RegVar("onKeyCodeReceived", lua::Getter<&WebViewObject::onKeyCodeReceived>,
             lua::Setter<&WebViewObject::onKeyCodeReceived>);
    r.RegVar("onPageErrorReceived", lua::Getter<&WebViewObject::onPageErrorReceived>,
             lua::Setter<&WebViewObject::onPageErrorReceived>);
    r.RegVar("onShouldClose", lua::Getter<&WebViewObject::onShouldClose>, lua::Setter<&WebViewObject::onShouldClose>);
    r.EndClass();
}
