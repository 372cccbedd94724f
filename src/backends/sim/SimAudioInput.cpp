#include "backends/sim/SimAudioInput.h"

#include "backends/sim/SimDesktopState.h"

namespace taluvar::sim {

namespace {

class SimAudioInput final : public AudioInput {
  public:
    explicit SimAudioInput(StatePtr s) : m_s(std::move(s)) {}
    MicrophonePermission permission() override {
        std::lock_guard lock(m_s->mutex);
        return m_s->micPermission;
    }
    PlatformStatus start(int64_t framesPerBuffer,
                         std::function<void(const AudioInputBuffer&)> onBuffer) override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("audioIn.start", std::to_string(framesPerBuffer))) return *e;
        m_s->mic = std::move(onBuffer);
        return {};
    }
    void stop() override {
        std::lock_guard lock(m_s->mutex);
        m_s->record("audioIn.stop");
        m_s->mic = nullptr;
    }

  private:
    StatePtr m_s;
};

}  // namespace

std::shared_ptr<AudioInput> makeSimAudioInput(std::shared_ptr<SimDesktop::State> state) {
    return std::make_shared<SimAudioInput>(std::move(state));
}

}  // namespace taluvar::sim
