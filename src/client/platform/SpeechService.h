#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/platform/SpeechRecognizer.h"

namespace taluvar {

struct SpeechLocale {
    std::string id;
    std::string nativeName;  // the language's name in itself; empty when unknown
};

enum class SpeechAuthorization { notDetermined, denied, restricted, authorized };

// The speech recognisers the platform offers.
class SpeechService {
  public:
    virtual ~SpeechService() = default;
    virtual std::vector<SpeechLocale> supportedLocales() = 0;
    // Absent when the language is not supported.
    virtual std::shared_ptr<SpeechRecognizer> recognizer(const std::string& localeId) = 0;
    virtual std::shared_ptr<SpeechRecognizer> defaultRecognizer() = 0;
    // The user's preferred languages, most preferred first.
    virtual std::vector<std::string> preferredLanguages() = 0;
    [[nodiscard]] virtual SpeechAuthorization authorization() = 0;
    // Answers on the main thread.
    virtual void requestAuthorization(std::function<void(SpeechAuthorization)> done) = 0;
};

}  // namespace taluvar
