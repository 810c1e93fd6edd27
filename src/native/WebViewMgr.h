#pragma once
// Web pages over the game: one view made on first use from a template set on the component,
// laid over the component's own rectangle and shown 0.1 s after each page finishes. The view's
// events are only logged. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "webview/WebViewObject.h"

namespace Orv {

class WebViewMgr : public engine::Behaviour {
public:
    std::string GetTypeName() const override { return "WebViewMgr"; }

    // The template the view is made from (set on the component in the scene).
    std::shared_ptr<engine::GameObject> webViewTemplate;

    void SetUrl(const std::string& url);
    // For every view; makes no view.
    void SetLogLevel(int32_t level);
    void AddSslExceptionDomain(const std::string& domain);
    void RemoveSslExceptionDomain(const std::string& domain);
    void AddPermissionTrustDomain(const std::string& domain);
    void RemovePermissionTrustDomain(const std::string& domain);

    // The view, made on the first call. Throws std::runtime_error without a template or when
    // the template has no view; nothing is kept then.
    std::shared_ptr<webview::WebViewObject> GetWebView();
    // Null until the first use.
    const std::shared_ptr<webview::WebViewObject>& webView() const { return m_webView; }

    // Registers the component type and the example's view template (once).
    static void RegisterType();
    // The path of the built-in view template.
    static constexpr const char* kTemplatePath = "WebView/WebViewObject";

private:
    void OnMessageReceived(std::shared_ptr<webview::WebViewObject> view, std::string message);
    void OnPageStarted(std::shared_ptr<webview::WebViewObject> view, std::string url);
    void OnPageFinished(std::shared_ptr<webview::WebViewObject> view, int32_t statusCode, std::string url);
    void OnKeyCodeReceived(std::shared_ptr<webview::WebViewObject> view, int32_t keyCode);
    void OnPageErrorReceived(std::shared_ptr<webview::WebViewObject> view, int32_t errorCode, std::string errorMessage);
    bool OnShouldClose(std::shared_ptr<webview::WebViewObject> view);
    engine::Coroutine ShowLater(std::shared_ptr<webview::WebViewObject> view);

    std::shared_ptr<webview::WebViewObject> m_webView;
};

}  // namespace Orv
