#include "backends/sim/SimProcessTable.h"

#include "backends/sim/SimDesktopState.h"

namespace taluvar::sim {

namespace {

class SimProcessTable final : public ProcessTable {
  public:
    explicit SimProcessTable(StatePtr s) : m_s(std::move(s)) {}
    int32_t currentPid() const override {
        std::lock_guard lock(m_s->mutex);
        return m_s->currentPid;
    }
    std::optional<ProcessStartTime> startTime(int32_t pid) override {
        std::lock_guard lock(m_s->mutex);
        auto it = m_s->processes.find(pid);
        if (it == m_s->processes.end()) return std::nullopt;
        return it->second;
    }
    bool isRunning(int32_t pid) override {
        std::lock_guard lock(m_s->mutex);
        return m_s->processes.count(pid) > 0;
    }

  private:
    StatePtr m_s;
};

}  // namespace

std::shared_ptr<ProcessTable> makeSimProcessTable(std::shared_ptr<SimDesktop::State> state) {
    return std::make_shared<SimProcessTable>(std::move(state));
}

}  // namespace taluvar::sim
