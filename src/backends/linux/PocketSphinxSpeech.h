#pragma once

#include <memory>
#include <string>

#include "client/platform/SpeechService.h"
#include "client/runtime/MainThreadDispatcher.h"

namespace taluvar::linux_backend {

// Speech recognition on this machine with pocketsphinx. Only languages with
// an installed model are offered (en-US with Debian's model); any other
// language has no recogniser. Each recognition decodes on a thread of its
// own; results are posted to the main thread.
class PocketSphinxSpeech final : public SpeechService {
  public:
    explicit PocketSphinxSpeech(std::shared_ptr<MainThreadDispatcher> main);
    PocketSphinxSpeech(std::shared_ptr<MainThreadDispatcher> main, std::string modelDir);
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

    struct Decoders;

  private:
    [[nodiscard]] bool modelInstalled() const;

    std::shared_ptr<MainThreadDispatcher> m_main;
    std::string m_modelDir;
    std::shared_ptr<Decoders> m_decoders;
};

}  // namespace taluvar::linux_backend
