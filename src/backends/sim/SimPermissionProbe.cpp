#include "backends/sim/SimPermissionProbe.h"

#include "backends/sim/SimDesktopState.h"

namespace taluvar::sim {

namespace {

// Answers from the desktop's permission settings, recording each question.
class SimPermissionProbe final : public PermissionProbe {
  public:
    explicit SimPermissionProbe(StatePtr s) : m_s(std::move(s)) {}
    bool screenRecording() override {
        return ask("permissions.screen", [&] { return m_s->screenPermission; });
    }
    bool accessibility() override {
        return ask("permissions.accessibility", [&] { return m_s->axTrusted; });
    }
    bool microphone() override {
        return ask("permissions.microphone",
                   [&] { return m_s->micPermission == MicrophonePermission::authorized; });
    }
    bool inputMonitoring() override {
        return ask("permissions.inputMonitoring", [&] { return m_s->inputMonitoringPermission; });
    }

  private:
    template <class F>
    bool ask(const char* call, F answer) {
        std::lock_guard lock(m_s->mutex);
        m_s->record(call);
        return answer();
    }

  private:
    StatePtr m_s;
};

}  // namespace

std::shared_ptr<PermissionProbe> makeSimPermissionProbe(std::shared_ptr<SimDesktop::State> state) {
    return std::make_shared<SimPermissionProbe>(std::move(state));
}

}  // namespace taluvar::sim
