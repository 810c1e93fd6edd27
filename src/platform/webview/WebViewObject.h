#pragma once
// A web view laid over the game. There is no browser here: a page is fetched through the
// engine's web request (file:, http: and https: addresses) and its address and body are kept
// as what the view shows. Page events go to the six delegates; the drive operations stand in
// for what a page or the device would do (a message from the page, a key, a close request).
//
// Main thread only.
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/Math.h"
#include "engine/Transform.h"

namespace webview {

class WebViewObject;

ORV_CALLBACK_TYPE(OnMessageReceived, "WebView.OnMessageReceived",
                  void(std::shared_ptr<WebViewObject> view, std::string message));
ORV_CALLBACK_TYPE(OnPageStarted, "WebView.OnPageStarted", void(std::shared_ptr<WebViewObject> view, std::string url));
ORV_CALLBACK_TYPE(OnPageFinished, "WebView.OnPageFinished",
                  void(std::shared_ptr<WebViewObject> view, int32_t statusCode, std::string url));
ORV_CALLBACK_TYPE(OnKeyCodeReceived, "WebView.OnKeyCodeReceived",
                  void(std::shared_ptr<WebViewObject> view, int32_t keyCode));
ORV_CALLBACK_TYPE(OnPageErrorReceived, "WebView.OnPageErrorReceived",
                  void(std::shared_ptr<WebViewObject> view, int32_t errorCode, std::string errorMessage));
ORV_CALLBACK_TYPE(OnShouldClose, "WebView.OnShouldClose", bool(std::shared_ptr<WebViewObject> view));

// Where a view slides in from when shown with a transition.
enum class Edge { None = 0, Top = 1, Left = 2, Bottom = 3, Right = 4 };

class WebViewObject : public engine::Behaviour {
public:
    // Page error codes: no answer from the address (the transfer's text comes with it), or an
    // address the view cannot load.
    static constexpr int32_t kErrorNoAnswer = -1;
    static constexpr int32_t kErrorUnsupportedAddress = -2;

    std::string GetTypeName() const override { return "WebViewObject"; }

    // Starts loading: page started now; page finished (the HTTP status, 200 for a file) when an
    // answer arrives, or page error when none does. Loads overlap: each reports on its own.
    void Load(const std::string& url);

    // Makes the view visible; the transition is only recorded. True when it was hidden.
    bool Show(bool fade = false, Edge edge = Edge::None, float duration = 0.4f);
    bool Hide(bool fade = false, Edge edge = Edge::None, float duration = 0.4f);

    // The log level, one for every view.
    static void SetLogLevel(int32_t level);
    static int32_t logLevel();

    void AddSslExceptionDomain(const std::string& domain) { m_sslExceptionDomains.insert(domain); }
    void RemoveSslExceptionDomain(const std::string& domain) { m_sslExceptionDomains.erase(domain); }
    void AddPermissionTrustDomain(const std::string& domain) { m_permissionTrustDomains.insert(domain); }
    void RemovePermissionTrustDomain(const std::string& domain) { m_permissionTrustDomains.erase(domain); }
    const std::set<std::string>& sslExceptionDomains() const { return m_sslExceptionDomains; }
    const std::set<std::string>& permissionTrustDomains() const { return m_permissionTrustDomains; }

    // The rectangle the view covers; UpdateFrame takes its current size and place.
    std::shared_ptr<engine::RectTransform> referenceRectTransform;
    void UpdateFrame();
    const engine::Rect& frame() const { return m_frame; }

    bool backButtonEnabled = true;
    bool zoomEnabled = false;

    void CleanCache() { ++m_cacheCleaned; }
    int cacheCleanedCount() const { return m_cacheCleaned; }

    std::shared_ptr<OnMessageReceived> onMessageReceived;
    std::shared_ptr<OnPageStarted> onPageStarted;
    std::shared_ptr<OnPageFinished> onPageFinished;
    std::shared_ptr<OnKeyCodeReceived> onKeyCodeReceived;
    std::shared_ptr<OnPageErrorReceived> onPageErrorReceived;
    std::shared_ptr<OnShouldClose> onShouldClose;

    // What the view shows: the last page that finished, and whether it is visible.
    const std::string& url() const { return m_url; }
    const std::string& body() const { return m_body; }
    bool visible() const { return m_visible; }
    bool closed() const { return m_closed; }
    int showCount() const { return m_showCount; }
    bool lastShowFaded() const { return m_lastFade; }
    Edge lastShowEdge() const { return m_lastEdge; }
    // Pages still loading.
    int pendingLoads() const { return m_pending; }

    // Drive operations: the page posts a message to the app; the device sends a key; the user
    // asks to close (the view closes when should-close says so, or when nobody is asked).
    void ReceiveMessage(const std::string& message);
    void ReceiveKeyCode(int32_t keyCode);
    bool RequestClose();

private:
    std::shared_ptr<WebViewObject> Self();
    void Finished(const std::string& url, int32_t status, std::string body);
    void Failed(int32_t code, const std::string& message);

    std::set<std::string> m_sslExceptionDomains;
    std::set<std::string> m_permissionTrustDomains;
    engine::Rect m_frame{};
    std::string m_url;
    std::string m_body;
    bool m_visible = false;
    bool m_closed = false;
    bool m_lastFade = false;
    Edge m_lastEdge = Edge::None;
    int m_showCount = 0;
    int m_cacheCleaned = 0;
    int m_pending = 0;
};

// Registers the view's component type, so that templates carry it into their copies (once).
void RegisterComponentType();

}  // namespace webview
