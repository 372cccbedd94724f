#include "backends/sim/SimInputMonitor.h"

#include "backends/sim/SimDesktopState.h"

namespace taluvar::sim {

namespace {

class SimInputMonitor final : public InputMonitor {
  public:
    explicit SimInputMonitor(StatePtr s) : m_s(std::move(s)) {}
    PlatformStatus start(std::function<void(const MonitoredEvent&)> onEvent) override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("monitor.start")) return *e;
        m_s->monitor = std::move(onEvent);
        return {};
    }
    bool setOnEventNow(std::function<void(const MonitoredEvent&)> onEvent) override {
        std::lock_guard lock(m_s->mutex);
        m_s->monitorNow = std::move(onEvent);
        return true;
    }
    void reenable() override {
        std::lock_guard lock(m_s->mutex);
        m_s->record("monitor.reenable");
    }
    void stop() override {
        std::lock_guard lock(m_s->mutex);
        m_s->record("monitor.stop");
        m_s->monitor = nullptr;
    }

  private:
    StatePtr m_s;
};

}  // namespace

std::shared_ptr<InputMonitor> makeSimInputMonitor(std::shared_ptr<SimDesktop::State> state) {
    return std::make_shared<SimInputMonitor>(std::move(state));
}

}  // namespace taluvar::sim
