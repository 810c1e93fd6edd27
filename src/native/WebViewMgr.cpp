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
        if (!webViewTemplate) throw std::runtime_error("WebViewMgr: no view template is set");
        auto copy = engine::Instantiate(webViewTemplate, transform(), false);
        auto view = copy ? copy->GetComponent<WebViewObject>() : nullptr;
        if (!view) {
            if (copy) engine::Object::DestroyImmediate(copy);
            throw std::runtime_error("WebViewMgr: the template " + webViewTemplate->GetName() + " has no web view");
        }
        auto self = std::static_pointer_cast<WebViewMgr>(shared_from_this());
        view->referenceRectTransform = std::dynamic_pointer_cast<engine::RectTransform>(transform());
        view->UpdateFrame();
        view->onMessageReceived = webview::OnMessageReceived::FromMember<&WebViewMgr::OnMessageReceived>(self);
        view->onPageStarted = webview::OnPageStarted::FromMember<&WebViewMgr::OnPageStarted>(self);
        view->onPageFinished = webview::OnPageFinished::FromMember<&WebViewMgr::OnPageFinished>(self);
        view->onKeyCodeReceived = webview::OnKeyCodeReceived::FromMember<&WebViewMgr::OnKeyCodeReceived>(self);
        view->onPageErrorReceived = webview::OnPageErrorReceived::FromMember<&WebViewMgr::OnPageErrorReceived>(self);
        view->onShouldClose = webview::OnShouldClose::FromMember<&WebViewMgr::OnShouldClose>(self);
        view->backButtonEnabled = false;
        view->zoomEnabled = true;
        m_webView = view;
    }
    return m_webView;
}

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

engine::Coroutine WebViewMgr::ShowLater(std::shared_ptr<WebViewObject> view) {
    co_yield engine::Yield::Seconds(0.1f);
    view->Show(false, webview::Edge::None);
}

void WebViewMgr::RegisterType() {
    static const bool registered = [] {
        webview::RegisterComponentType();
        engine::ComponentRegistry::Register<WebViewMgr>("WebViewMgr").Field("webViewTemplate", &WebViewMgr::webViewTemplate);
        engine::Resources::AddTemplate(
            kTemplatePath, [](const std::shared_ptr<engine::GameObject>& root) { root->AddComponent<WebViewObject>(); },
            true);
        return true;
    }();
    (void)registered;
}

}  // namespace Orv
