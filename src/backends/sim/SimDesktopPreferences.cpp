#include "backends/sim/SimDesktopPreferences.h"

#include "backends/sim/SimDesktopState.h"

namespace taluvar::sim {

namespace {

class SimDesktopPreferences final : public DesktopPreferences {
  public:
    explicit SimDesktopPreferences(StatePtr s) : m_s(std::move(s)) {}
    bool reduceMotion() override {
        std::lock_guard lock(m_s->mutex);
        return m_s->reduceMotion;
    }
    bool increaseContrast() override {
        std::lock_guard lock(m_s->mutex);
        return m_s->increaseContrast;
    }

  private:
    StatePtr m_s;
};

}  // namespace

std::shared_ptr<DesktopPreferences> makeSimDesktopPreferences(std::shared_ptr<SimDesktop::State> state) {
    return std::make_shared<SimDesktopPreferences>(std::move(state));
}

}  // namespace taluvar::sim
