/*
 * Fetches a text or a byte block by GET inside a coroutine and hands the result to a callback.
 * GetText and GetData wrap Fetch with a callback that turns the finished request into a value, and
 * the Request forms run that coroutine on this component. A failure reaches the callback as an
 * empty or absent value, without a reason.
 */
#include "http/WebRequestUtils.h"

#include "app/Manager.h"
#include "engine/web/Uri.h"
#include "engine/web/WebRequest.h"

namespace Orv {

std::shared_ptr<WebRequestUtils> WebRequestUtils::s_instance;

namespace {

// Sends a GET and waits for it; the request's failure leaves `ok` false. An address that is not
// an absolute URI fails like a connection error.
engine::Coroutine Fetch(std::optional<std::string> url, std::function<void(engine::WebRequest*)> deliver) {
    // The address and the callback are parameters by value because the coroutine outlives the call
    // that made it.
    std::string target, why;
    if (!url || !engine::Uri::TryParseAbsolute(*url, target, why)) {
        deliver(nullptr);
        co_return;
    }
    auto www = engine::WebRequest::Get(target);
    www->SendWebRequest();
    auto wait = engine::Yield::Operation(www);
    co_yield wait;
    // The pointer is lent for this call only; the coroutine holds the owning one.
    deliver(www.get());
}

// Null stands for an address that was refused before any request was made, so it is tested first.
bool Failed(const engine::WebRequest* www) { return !www || www->isNetworkError() || www->isHttpError(); }

}  // namespace

std::shared_ptr<WebRequestUtils> WebRequestUtils::Instance() { return ManagerInstance(s_instance, "WebRequestUtils"); }

// shared_from_this yields a base pointer, hence the cast.
void WebRequestUtils::Awake() { s_instance = std::static_pointer_cast<WebRequestUtils>(shared_from_this()); }

std::shared_ptr<engine::IEnumerator> WebRequestUtils::GetText(std::optional<std::string> url,
                                                             std::shared_ptr<Std::Action_string> callback) {
    return std::make_shared<engine::Coroutine>(Fetch(std::move(url), [callback](engine::WebRequest* www) {
        // Without a callback the request is still sent and its answer dropped.
        if (!callback) return;
        // A failure and an empty answer look the same here; GetData tells them apart by passing
        // nullopt for a failure.
        callback->Invoke(Failed(www) ? std::string() : www->text());
    }));
}

std::shared_ptr<engine::IEnumerator> WebRequestUtils::GetData(std::optional<std::string> url,
                                                             std::shared_ptr<Std::Action_bytes> callback) {
    return std::make_shared<engine::Coroutine>(Fetch(std::move(url), [callback](engine::WebRequest* www) {
        if (!callback) return;
        if (Failed(www)) callback->Invoke(std::nullopt);
        else callback->Invoke(www->data());
    }));
}

void WebRequestUtils::RequestGetText(const std::optional<std::string>& url, std::shared_ptr<Std::Action_string> callback) {
    StartCoroutine(GetText(url, std::move(callback)));
}

void WebRequestUtils::RequestGetData(const std::optional<std::string>& url, std::shared_ptr<Std::Action_bytes> callback) {
    StartCoroutine(GetData(url, std::move(callback)));
}

}  // namespace Orv
