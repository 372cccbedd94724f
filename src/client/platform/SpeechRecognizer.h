#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/platform/PlatformResult.h"

namespace taluvar {

struct RecognitionResult {
    std::string text;
    bool isFinal = false;
};

// One running recognition, fed 24000 Hz mono 16-bit samples.
class RecognitionTask {
  public:
    virtual ~RecognitionTask() = default;
    virtual void append(const std::vector<int16_t>& samples) = 0;
    virtual void endAudio() = 0;
    virtual void cancel() = 0;
};

// A recogniser for one language.
class SpeechRecognizer {
  public:
    virtual ~SpeechRecognizer() = default;
    [[nodiscard]] virtual std::string localeId() const = 0;
    [[nodiscard]] virtual bool supportsOnDevice() const = 0;
    [[nodiscard]] virtual bool isAvailable() const = 0;
    // Results and errors arrive on the main thread; a result and an error may come together.
    virtual std::shared_ptr<RecognitionTask> start(
        bool onDeviceOnly,
        std::function<void(std::optional<RecognitionResult>, std::optional<PlatformError>)> handler) = 0;
};

}  // namespace taluvar
