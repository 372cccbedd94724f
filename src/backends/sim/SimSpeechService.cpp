#include "backends/sim/SimSpeechService.h"

#include "backends/sim/SimDesktopState.h"

namespace taluvar::sim {

namespace {

class SimTask final : public RecognitionTask {
  public:
    SimTask(StatePtr s, std::shared_ptr<SimRecognitionTask> t) : m_s(std::move(s)), m_t(std::move(t)) {}
    void append(const std::vector<int16_t>& samples) override {
        std::lock_guard lock(m_s->mutex);
        m_t->samples.insert(m_t->samples.end(), samples.begin(), samples.end());
    }
    void endAudio() override {
        std::lock_guard lock(m_s->mutex);
        m_s->record("speech.endAudio");
        m_t->ended = true;
    }
    void cancel() override {
        std::lock_guard lock(m_s->mutex);
        m_s->record("speech.cancel");
        m_t->cancelled = true;
    }

  private:
    StatePtr m_s;
    std::shared_ptr<SimRecognitionTask> m_t;
};

class SimRecognizer final : public SpeechRecognizer {
  public:
    SimRecognizer(StatePtr s, SimRecognizerSpec spec) : m_s(std::move(s)), m_spec(std::move(spec)) {}
    std::string localeId() const override { return m_spec.localeId; }
    bool supportsOnDevice() const override { return m_spec.onDevice; }
    bool isAvailable() const override { return m_spec.available; }
    std::shared_ptr<RecognitionTask> start(
        bool onDeviceOnly,
        std::function<void(std::optional<RecognitionResult>, std::optional<PlatformError>)> handler)
        override {
        std::lock_guard lock(m_s->mutex);
        m_s->record("speech.start", m_spec.localeId);
        auto t = std::make_shared<SimRecognitionTask>();
        t->onDeviceOnly = onDeviceOnly;
        t->handler = std::move(handler);
        m_s->lastTask = t;
        return std::make_shared<SimTask>(m_s, t);
    }

  private:
    StatePtr m_s;
    SimRecognizerSpec m_spec;
};

class SimSpeechService final : public SpeechService {
  public:
    explicit SimSpeechService(StatePtr s) : m_s(std::move(s)) {}
    std::vector<SpeechLocale> supportedLocales() override {
        std::lock_guard lock(m_s->mutex);
        return m_s->speechLocales;
    }
    std::shared_ptr<SpeechRecognizer> recognizer(const std::string& localeId) override {
        std::lock_guard lock(m_s->mutex);
        for (const auto& r : m_s->recognizers) {
            if (r.localeId == localeId) return std::make_shared<SimRecognizer>(m_s, r);
        }
        return nullptr;
    }
    std::shared_ptr<SpeechRecognizer> defaultRecognizer() override {
        std::optional<std::string> id;
        {
            std::lock_guard lock(m_s->mutex);
            id = m_s->defaultLocale;
        }
        return id ? recognizer(*id) : nullptr;
    }
    std::vector<std::string> preferredLanguages() override {
        std::lock_guard lock(m_s->mutex);
        return m_s->preferredLanguages;
    }
    SpeechAuthorization authorization() override {
        std::lock_guard lock(m_s->mutex);
        return m_s->speechAuth;
    }
    void requestAuthorization(std::function<void(SpeechAuthorization)> done) override {
        SpeechAuthorization a;
        {
            std::lock_guard lock(m_s->mutex);
            m_s->record("speech.requestAuthorization");
            a = m_s->speechAuth;
        }
        if (done) done(a);
    }

  private:
    StatePtr m_s;
};

}  // namespace

std::shared_ptr<SpeechService> makeSimSpeechService(std::shared_ptr<SimDesktop::State> state) {
    return std::make_shared<SimSpeechService>(std::move(state));
}

}  // namespace taluvar::sim
