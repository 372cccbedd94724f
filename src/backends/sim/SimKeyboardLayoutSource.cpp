#include "backends/sim/SimKeyboardLayoutSource.h"

#include "backends/sim/SimDesktopState.h"

namespace taluvar::sim {

namespace {

class SimKeyboardLayoutSource final : public KeyboardLayoutSource {
  public:
    explicit SimKeyboardLayoutSource(StatePtr s) : m_s(std::move(s)) {}
    std::optional<KeyLayoutData> currentLayout() override {
        std::lock_guard lock(m_s->mutex);
        m_s->record("layout.current");
        return m_s->layout;
    }
    std::optional<KeyLayoutData> currentAsciiCapableLayout() override {
        std::lock_guard lock(m_s->mutex);
        m_s->record("layout.ascii");
        return m_s->asciiLayout;
    }
    std::optional<uint16_t> keyCodeForScanCode(uint32_t scanCode) override {
        // The simulated desktop's scan codes are the portable codes.
        if (scanCode > 0xFFFF) return std::nullopt;
        return static_cast<uint16_t>(scanCode);
    }

  private:
    StatePtr m_s;
};

}  // namespace

std::shared_ptr<KeyboardLayoutSource> makeSimKeyboardLayoutSource(std::shared_ptr<SimDesktop::State> state) {
    return std::make_shared<SimKeyboardLayoutSource>(std::move(state));
}

}  // namespace taluvar::sim
