#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "client/platform/SpeechService.h"
#include "client/runtime/MainThreadDispatcher.h"
#include "client/runtime/Scheduler.h"

namespace taluvar::linux_backend {

// Speech recognition on this machine with pocketsphinx. Only languages with
// an installed model are offered (en-US with Debian's model); any other
// language has no recogniser. Each recognition decodes on a thread of its
// own; results are posted to the main thread. A decoder holds about 90 MB:
// one that finished is kept for the next recognition, but not for long.
class PocketSphinxSpeech final : public SpeechService {
  public:
    static constexpr std::chrono::seconds idleDecoderLifetime{60};

    explicit PocketSphinxSpeech(std::shared_ptr<MainThreadDispatcher> main);
    PocketSphinxSpeech(std::shared_ptr<MainThreadDispatcher> main, std::string modelDir);
    // `scheduler` times how long an idle decoder is kept.
    PocketSphinxSpeech(std::shared_ptr<MainThreadDispatcher> main, std::string modelDir,
                       std::shared_ptr<Scheduler> scheduler);
    ~PocketSphinxSpeech() override;

    [[nodiscard]] static std::string installedModelDir();

    std::vector<SpeechLocale> supportedLocales() override;
    std::shared_ptr<SpeechRecognizer> recognizer(const std::string& localeId) override;
    std::shared_ptr<SpeechRecognizer> defaultRecognizer() override;
    std::vector<std::string> preferredLanguages() override;
    [[nodiscard]] SpeechAuthorization authorization() override { return SpeechAuthorization::authorized; }
    void requestAuthorization(std::function<void(SpeechAuthorization)> done) override;

    // "de_DE.UTF-8@euro" -> "de-DE"; empty for "C" and "POSIX".
    [[nodiscard]] static std::string languageTag(const std::string& posixLocale);

    // Decoders built and not in use.
    [[nodiscard]] size_t idleDecoderCount() const;

    struct Decoders;

  private:
    [[nodiscard]] bool modelInstalled() const;

    std::shared_ptr<MainThreadDispatcher> m_main;
    std::shared_ptr<Scheduler> m_scheduler;
    std::string m_modelDir;
    std::shared_ptr<Decoders> m_decoders;
};

}  // namespace taluvar::linux_backend
