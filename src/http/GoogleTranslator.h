#pragma once
// Detects the language of a text and translates texts through the web translation service;
// each request takes its answer's callback as its last argument. Each call is one multipart
// POST through the engine's web request; the callback gets (true, the answer's body) or, on a
// connection error or an HTTP error status, (false, ""). Scripts parse the answer.
// The endpoint and the API key are settings: ORV_TRANSLATE_ENDPOINT (default
// https://translation.googleapis.com) and ORV_TRANSLATE_KEY, or SetAPIKey. Without a key no
// request is sent. A single component that makes itself on first use.
#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/Routine.h"

namespace Orv {

class GoogleTranslator : public engine::Behaviour {
public:
    ORV_CALLBACK_TYPE(DelegateDetect, "Orv.GoogleTranslator.DelegateDetect",
                      void(bool isSuccess, std::optional<std::string> detectedText));
    ORV_CALLBACK_TYPE(DelegateTranslate, "Orv.GoogleTranslator.DelegateTranslate",
                      void(bool isSuccess, std::optional<std::string> translatedText));

    static std::shared_ptr<GoogleTranslator> instance;
    // The instance; made on first use on the object "GoogleUtils" (an existing one is reused).
    static std::shared_ptr<GoogleTranslator> Instance();

    std::string GetTypeName() const override { return "GoogleTranslator"; }

    void DetectText(const std::optional<std::string>& sourceText, std::shared_ptr<DelegateDetect> detectHandler);
    void TranslateText(const std::optional<std::string>& sourceLanguage, const std::optional<std::string>& targetLanguage,
                       const std::optional<std::string>& sourceText, std::shared_ptr<DelegateTranslate> translateHandler);

    // The settings (main thread).
    static const std::string& Endpoint();
    static void SetEndpoint(std::string endpoint);
    static const std::string& APIKey();
    static void SetAPIKey(std::string key);

protected:
    void Awake() override;
};

}  // namespace Orv
