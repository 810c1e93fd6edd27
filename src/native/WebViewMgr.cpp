/*
 * Shows web pages through one view that is made lazily. Methods that need the view go through
 * GetWebView, which on first use copies the template, wires the view's events to this manager and
 * keeps the result; later calls return the same view. Loading a page leads to OnPageFinished,
 * which starts a coroutine that shows the view after a short wait. The other events are logged,
 * except the close request, which clears the cache and agrees.
 */
#include "native/WebViewMgr.h"

#include <stdexcept>

#include "engine/Debug.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Resources.h"

namespace Orv {

using webview::WebViewObject;

std::shared_ptr<WebViewObject> WebViewMgr::GetWebView() {
    engine::Debug::Log("WebViewMgr: getting the view");
    if (!m_webView) {
        engine::Debug::Log("WebViewMgr: making the view from its template");
        // Checked before anything is created, so a failed call leaves no trace and the next call
        // tries again.
        if (!webViewTemplate) throw std::runtime_error("WebViewMgr: no view template is set");
        auto copy = engine::Instantiate(webViewTemplate, transform(), false);
        auto view = copy ? copy->GetComponent<WebViewObject>() : nullptr;
        if (!view) {
            // The copy is destroyed before the throw; otherwise each failed attempt would leave
            // another stray object under this component.
            if (copy) engine::Object::DestroyImmediate(copy);
            throw std::runtime_error("WebViewMgr: the template " + webViewTemplate->GetName() + " has no web view");
        }
        // The handlers hold the manager weakly: the manager holds the view, the view its handlers.
        const std::weak_ptr<WebViewMgr> weak = std::static_pointer_cast<WebViewMgr>(shared_from_this());
        // The cast gives null when the component has a plain transform instead of a rectangle. The
        // rectangle is assigned before UpdateFrame so that the frame can follow it.
        view->referenceRectTransform = std::dynamic_pointer_cast<engine::RectTransform>(transform());
        view->UpdateFrame();
        // Each handler locks the weak pointer for the length of the call, so an event that arrives
        // after the manager is gone does nothing.
        view->onMessageReceived = webview::OnMessageReceived::FromFunction([weak](auto v, std::string message) {
            if (auto self = weak.lock()) self->OnMessageReceived(std::move(v), std::move(message));
        });
        view->onPageStarted = webview::OnPageStarted::FromFunction([weak](auto v, std::string url) {
            if (auto self = weak.lock()) self->OnPageStarted(std::move(v), std::move(url));
        });
        view->onPageFinished = webview::OnPageFinished::FromFunction([weak](auto v, int32_t status, std::string url) {
            if (auto self = weak.lock()) self->OnPageFinished(std::move(v), status, std::move(url));
        });
        view->onKeyCodeReceived = webview::OnKeyCodeReceived::FromFunction([weak](auto v, int32_t keyCode) {
            if (auto self = weak.lock()) self->OnKeyCodeReceived(std::move(v), keyCode);
        });
        view->onPageErrorReceived =
            webview::OnPageErrorReceived::FromFunction([weak](auto v, int32_t code, std::string message) {
                if (auto self = weak.lock()) self->OnPageErrorReceived(std::move(v), code, std::move(message));
            });
        view->onShouldClose = webview::OnShouldClose::FromFunction([weak](auto v) {
            auto self = weak.lock();
            // This handler must return an answer even without a manager; true lets the view close,
            // the same answer OnShouldClose gives.
            return self ? self->OnShouldClose(std::move(v)) : true;
        });
        view->backButtonEnabled = false;
        view->zoomEnabled = true;
        // Stored last, so an exception in the setup above leaves the member null and a half-wired
        // view is never returned by a later call.
        m_webView = view;
    }
    return m_webView;
}

// The first call also creates the view, so this and the domain methods below can throw what
// GetWebView throws.
void WebViewMgr::SetUrl(const std::string& url) { GetWebView()->Load(url); }
void WebViewMgr::SetLogLevel(int32_t level) { WebViewObject::SetLogLevel(level); }
void WebViewMgr::AddSslExceptionDomain(const std::string& domain) { GetWebView()->AddSslExceptionDomain(domain); }
void WebViewMgr::RemoveSslExceptionDomain(const std::string& domain) { GetWebView()->RemoveSslExceptionDomain(domain); }
void WebViewMgr::AddPermissionTrustDomain(const std::string& domain) { GetWebView()->AddPermissionTrustDomain(domain); }
void WebViewMgr::RemovePermissionTrustDomain(const std::string& domain) {
    GetWebView()->RemovePermissionTrustDomain(domain);
}

void WebViewMgr::OnMessageReceived(std::shared_ptr<WebViewObject>, std::string message) {
    engine::Debug::Log("OnMessageReceived:" + message);
}

void WebViewMgr::OnPageStarted(std::shared_ptr<WebViewObject>, std::string url) {
    engine::Debug::Log("OnPageStarted:" + url);
}

void WebViewMgr::OnPageFinished(std::shared_ptr<WebViewObject> view, int32_t statusCode, std::string url) {
    // The status code is logged but not tested, so a page that finishes with 404 is shown too.
    // Every finished page starts its own coroutine.
    StartCoroutine(ShowLater(std::move(view)));
    engine::Debug::Log("OnPageFinished statusCode:statusCode:" + std::to_string(statusCode) + ",url" + url);
}

void WebViewMgr::OnKeyCodeReceived(std::shared_ptr<WebViewObject>, int32_t keyCode) {
    engine::Debug::Log("OnKeyCodeReceived keycode:" + std::to_string(keyCode));
}

void WebViewMgr::OnPageErrorReceived(std::shared_ptr<WebViewObject>, int32_t errorCode, std::string errorMessage) {
    engine::Debug::Log("OnPageErrorReceived:errorCode:" + std::to_string(errorCode) + ",errorMessage" + errorMessage);
}

bool WebViewMgr::OnShouldClose(std::shared_ptr<WebViewObject> view) {
    view->CleanCache();
    return true;
}

// The view is taken by value so that the coroutine holds its own reference across the wait; a
// reference parameter could dangle by the time it resumes.
engine::Coroutine WebViewMgr::ShowLater(std::shared_ptr<WebViewObject> view) {
    co_yield engine::Yield::Seconds(0.1f);
    view->Show(false, webview::Edge::None);
}

void WebViewMgr::RegisterType() {
    // The initialiser of a local static runs once, so repeated calls register nothing twice.
    static const bool registered = [] {
        webview::RegisterComponentType();
        // The text is the name the field is registered under; renaming the C++ member does not
        // change it.
        engine::ComponentRegistry::Register<WebViewMgr>("WebViewMgr").Field("webViewTemplate", &WebViewMgr::webViewTemplate);
        engine::Resources::AddTemplate(
            kTemplatePath, [](const std::shared_ptr<engine::GameObject>& root) { root->AddComponent<WebViewObject>(); },
            true);
        return true;
    }();
    (void)registered;
}

}  // namespace Orv
