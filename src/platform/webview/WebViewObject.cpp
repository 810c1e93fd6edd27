/*
 * Fetches pages with web requests, keeps the text of the last one and reports progress through
 * callbacks. Load announces the page first, then either fails at once on an unsupported address or
 * leaves the request's completion to end in Finished or Failed. Showing, hiding and closing only
 * change recorded state, and the given durations are not used.
 */
#include "webview/WebViewObject.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "engine/assets/ComponentRegistry.h"
#include "engine/web/WebRequest.h"

namespace webview {

namespace {
int32_t g_logLevel = 0;

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}
}  // namespace

void WebViewObject::SetLogLevel(int32_t level) { g_logLevel = level; }
int32_t WebViewObject::logLevel() { return g_logLevel; }

std::shared_ptr<WebViewObject> WebViewObject::Self() {
    return std::static_pointer_cast<WebViewObject>(shared_from_this());
}

void WebViewObject::Load(const std::string& url) {
    // Called before the address is checked, so a listener gets a start before an unsupported
    // address error as well.
    engine::InvokeIfSet(onPageStarted, Self(), url);
    const bool file = StartsWithNoCase(url, "file:");
    if (!file && !StartsWithNoCase(url, "http:") && !StartsWithNoCase(url, "https:")) {
        Failed(kErrorUnsupportedAddress, "unsupported address: " + url);
        return;
    }
    auto request = engine::WebRequest::Get(url);
    ++m_pending;
    // Held weakly, so a request under way does not keep the object alive.
    std::weak_ptr<WebViewObject> weak = Self();
    request->OnCompleted([weak, request, url, file](engine::AsyncOperation&) {
        auto self = weak.lock();
        if (!self) return;
        // Counted down before the destroyed check, so the count stays right whichever way the
        // handler leaves.
        --self->m_pending;
        if (self->IsDestroyed()) return;
        // An HTTP error status is still an answer: the page it came with is shown.
        if (request->isNetworkError() || (!file && request->responseCode() == 0)) {
            self->Failed(kErrorNoAnswer, request->error());
            return;
        }
        const auto& bytes = request->data();
        // A 404 that comes with a page ends up here with status 404. Files are reported as 200,
        // since a response code of 0 is accepted for them.
        self->Finished(url, file ? 200 : static_cast<int32_t>(request->responseCode()),
                       std::string(bytes.begin(), bytes.end()));
    });
    // Sent only after the handler is attached, so that even an immediate completion is reported.
    request->SendWebRequest();
}

void WebViewObject::Finished(const std::string& url, int32_t status, std::string body) {
    // The page is stored before the callback, so a listener already sees the new address and text.
    // Failed leaves both as they were.
    m_url = url;
    m_body = std::move(body);
    m_closed = false;
    engine::InvokeIfSet(onPageFinished, Self(), status, url);
}

void WebViewObject::Failed(int32_t code, const std::string& message) {
    engine::InvokeIfSet(onPageErrorReceived, Self(), code, message);
}

// Returns whether the view was hidden before. A repeated call returns false but still counts and
// records its fade and edge.
bool WebViewObject::Show(bool fade, Edge edge, float /*duration*/) {
    const bool was = m_visible;
    m_visible = true;
    m_closed = false;
    m_lastFade = fade;
    m_lastEdge = edge;
    ++m_showCount;
    return !was;
}

bool WebViewObject::Hide(bool fade, Edge edge, float /*duration*/) {
    const bool was = m_visible;
    m_visible = false;
    m_lastFade = fade;
    m_lastEdge = edge;
    return was;
}

void WebViewObject::UpdateFrame() {
    if (!referenceRectTransform) return;
    const engine::Rect local = referenceRectTransform->rect();
    const engine::Vector3 at = referenceRectTransform->position();
    // With the position at (100, 50) and a local rect of (-40, -20, 80, 40) the frame is (60, 30,
    // 80, 40). Scale and rotation are not applied to the size.
    m_frame = engine::Rect{at.x + local.x, at.y + local.y, local.width, local.height};
}

void WebViewObject::ReceiveMessage(const std::string& message) { engine::InvokeIfSet(onMessageReceived, Self(), message); }

void WebViewObject::ReceiveKeyCode(int32_t keyCode) { engine::InvokeIfSet(onKeyCodeReceived, Self(), keyCode); }

bool WebViewObject::RequestClose() {
    // With no handler set, closing is allowed; a handler that returns false leaves the state
    // untouched.
    if (onShouldClose && !onShouldClose->Invoke(Self())) return false;
    m_closed = true;
    m_visible = false;
    return true;
}

void RegisterComponentType() {
    // The static's initializer runs once, so repeated calls register the type a single time.
    static const bool registered = [] {
        engine::ComponentRegistry::Register<WebViewObject>("WebViewObject")
            .Field("backButtonEnabled", &WebViewObject::backButtonEnabled)
            .Field("zoomEnabled", &WebViewObject::zoomEnabled);
        return true;
    }();
    (void)registered;
}

}  // namespace webview
