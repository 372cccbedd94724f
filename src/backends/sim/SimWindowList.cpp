#include "backends/sim/SimWindowList.h"

#include "backends/sim/SimDesktopState.h"

namespace taluvar::sim {

namespace {

class SimWindowList final : public WindowList {
  public:
    explicit SimWindowList(StatePtr s) : m_s(std::move(s)) {}
    PlatformResult<std::vector<WindowInfo>> onScreenWindows() override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("windows.onScreen")) return *e;
        if (m_s->windowListError) return *m_s->windowListError;
        std::vector<WindowInfo> out;
        for (const auto& w : m_s->windows) {
            if (w.onScreen) out.push_back(w);
        }
        return out;
    }
    PlatformResult<std::vector<WindowInfo>> allWindows() override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("windows.all")) return *e;
        if (m_s->windowListError) return *m_s->windowListError;
        return m_s->windows;
    }

  private:
    StatePtr m_s;
};

}  // namespace

std::shared_ptr<WindowList> makeSimWindowList(std::shared_ptr<SimDesktop::State> state) {
    return std::make_shared<SimWindowList>(std::move(state));
}

}  // namespace taluvar::sim
