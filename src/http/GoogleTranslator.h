#pragma once
// Detects the language of a text and translates texts through a web translation service; each
// request takes its answer's callback as its last argument.
#include <optional>
#include <string>

#include "engine/Delegate.h"

namespace Orv {

class GoogleTranslator {
public:
    ORV_CALLBACK_TYPE(DelegateDetect, "Orv.GoogleTranslator.DelegateDetect",
                      void(bool isSuccess, std::optional<std::string> detectedText));
    ORV_CALLBACK_TYPE(DelegateTranslate, "Orv.GoogleTranslator.DelegateTranslate",
                      void(bool isSuccess, std::optional<std::string> translatedText));
};

}  // namespace Orv
