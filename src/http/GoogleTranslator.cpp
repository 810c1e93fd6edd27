/*
 * Sends detect and translate requests to the web translation service as engine coroutines and
 * hands each answer to a script callback. DetectText and TranslateText build the form and start
 * the shared Post coroutine, which reads the key and endpoint from the process-wide settings,
 * waits for the transfer and reports through a lambda. Instance supplies the component that runs
 * those coroutines, and Awake records it in the same static pointer. Settings must be set before a
 * request starts, because later changes do not reach one already sent.
 */
#include "http/GoogleTranslator.h"

#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "app/Manager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/web/Uri.h"
#include "engine/web/WebRequest.h"

namespace Orv {

std::shared_ptr<GoogleTranslator> GoogleTranslator::instance;

namespace {

struct TranslatorSettings {
    std::string endpoint;
    std::string key;
    // Runs once, on the first use of any setting, so changing the environment after that has no
    // effect. An endpoint variable that is set but empty still gives the default.
    TranslatorSettings() {
        const char* e = std::getenv("ORV_TRANSLATE_ENDPOINT");
        endpoint = e && *e ? e : "https://translation.googleapis.com";
        if (const char* k = std::getenv("ORV_TRANSLATE_KEY")) key = k;
    }
};

TranslatorSettings& Settings() {
    static TranslatorSettings s;
    return s;
}

constexpr const char* kFormContentType = "application/json; charset=utf-8";

// One POST of the form to the path; reports (ok, body). The address carries the key, so no
// log line names it.
engine::Coroutine Post(std::string path, std::vector<engine::MultipartFormSection> form, std::string warning,
                       std::function<void(bool, std::string)> report) {
    // A reference into the settings, read only before the co_yield; the address is complete by
    // then, so SetAPIKey during the wait cannot affect this request.
    const std::string& key = GoogleTranslator::APIKey();
    if (key.empty()) {
        engine::Debug::LogWarning(warning + "no API key is set");
        report(false, "");
        co_return;
    }
    // A copy, so trimming leaves the setting as it is. The paths begin with a slash, so an
    // endpoint ending in "/" and one without it give the same address.
    std::string endpoint = GoogleTranslator::Endpoint();
    while (!endpoint.empty() && endpoint.back() == '/') endpoint.pop_back();
    auto www = engine::WebRequest::Post(endpoint + path + "?key=" + engine::Uri::Escape(key), std::move(form));
    www->SendWebRequest();
    auto wait = engine::Yield::Operation(www);
    co_yield wait;
    if (www->isHttpError() || www->isNetworkError()) {
        engine::Debug::LogWarning(warning + www->error());
        report(false, "");
        co_return;
    }
    report(true, www->text());
}

}  // namespace

const std::string& GoogleTranslator::Endpoint() { return Settings().endpoint; }
void GoogleTranslator::SetEndpoint(std::string endpoint) { Settings().endpoint = std::move(endpoint); }
const std::string& GoogleTranslator::APIKey() { return Settings().key; }
void GoogleTranslator::SetAPIKey(std::string key) { Settings().key = std::move(key); }

std::shared_ptr<GoogleTranslator> GoogleTranslator::Instance() {
    // A non-null pointer is not enough: a component that IsAlive rejects is replaced by a new one.
    if (engine::IsAlive(instance)) return instance;
    auto go = engine::GameObject::Find("GoogleUtils");
    if (!go) go = engine::GameObject::Create("GoogleUtils");
    auto component = go->AddComponent<GoogleTranslator>();
    instance = component;
    go->transform()->SetParent(FindOrCreateRootObject()->transform());
    return instance;
}

// Also covers a component that was not made through Instance; the last one to wake becomes the
// instance.
void GoogleTranslator::Awake() { instance = std::static_pointer_cast<GoogleTranslator>(shared_from_this()); }

void GoogleTranslator::DetectText(const std::optional<std::string>& sourceText, std::shared_ptr<DelegateDetect> detectHandler) {
    std::vector<engine::MultipartFormSection> form{{"Content-Type", kFormContentType}, {"q", sourceText.value_or("")}};
    StartCoroutine(Post("/language/translate/v2/detect", std::move(form), "=== Google detect was falied: ",
                        [detectHandler](bool ok, std::string text) {
                            // The lambda holds its own share of the handler, which keeps it alive
                            // until the answer comes; a null handler means the answer is dropped.
                            if (detectHandler) detectHandler->Invoke(ok, std::move(text));
                        }));
}

void GoogleTranslator::TranslateText(const std::optional<std::string>& sourceLanguage,
                                     const std::optional<std::string>& targetLanguage,
                                     const std::optional<std::string>& sourceText,
                                     std::shared_ptr<DelegateTranslate> translateHandler) {
    std::vector<engine::MultipartFormSection> form{{"Content-Type", kFormContentType},
                                                   {"source", sourceLanguage.value_or("")},
                                                   {"target", targetLanguage.value_or("")},
                                                   {"format", "text"},
                                                   {"q", sourceText.value_or("")}};
    StartCoroutine(Post("/language/translate/v2", std::move(form), "=== Google translate was falied: ",
                        [translateHandler](bool ok, std::string text) {
                            if (translateHandler) translateHandler->Invoke(ok, std::move(text));
                        }));
}

}  // namespace Orv
