#include "backends/sim/SimAudioOutput.h"

#include "backends/sim/SimDesktopState.h"

namespace taluvar::sim {

namespace {

class SimAudioOutput final : public AudioOutput {
  public:
    explicit SimAudioOutput(StatePtr s) : m_s(std::move(s)) {}
    PlatformStatus start() override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("audioOut.start")) return *e;
        m_s->speakerStarted = true;
        return {};
    }
    void schedule(std::vector<float> samples) override {
        std::lock_guard lock(m_s->mutex);
        m_s->record("audioOut.schedule", std::to_string(samples.size()));
        m_s->scheduled.push_back(std::move(samples));
    }
    void flush() override {
        std::lock_guard lock(m_s->mutex);
        m_s->record("audioOut.flush");
        m_s->scheduled.clear();
    }
    void stop() override {
        std::lock_guard lock(m_s->mutex);
        m_s->record("audioOut.stop");
        m_s->speakerStarted = false;
    }

  private:
    StatePtr m_s;
};

}  // namespace

std::shared_ptr<AudioOutput> makeSimAudioOutput(std::shared_ptr<SimDesktop::State> state) {
    return std::make_shared<SimAudioOutput>(std::move(state));
}

}  // namespace taluvar::sim
