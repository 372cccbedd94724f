#include "backends/sim/SimOverlaySurfaces.h"

#include "backends/sim/SimDesktopState.h"

namespace taluvar::sim {

namespace {

class SimOverlaySurfaces final : public OverlaySurfaces {
  public:
    explicit SimOverlaySurfaces(StatePtr s) : m_s(std::move(s)) {}
    PlatformStatus setInputArea(int64_t window, const std::vector<Rect>& area) override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("overlay.setInputArea", std::to_string(window))) return *e;
        m_s->inputAreas[window] = area;
        return {};
    }
    PlatformStatus setShownArea(int64_t window, const std::optional<std::vector<Rect>>& area) override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("overlay.setShownArea", std::to_string(window))) return *e;
        m_s->shownAreas[window] = area;
        return {};
    }
    PlatformResult<bool> compositorRunning() override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->failures.find("overlay.compositorRunning"); e != m_s->failures.end())
            return e->second;
        return m_s->compositor;
    }
    PlatformStatus takeKeyboard(int64_t window) override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("overlay.takeKeyboard", std::to_string(window))) return *e;
        if (m_s->keyboard != window) m_s->keyboardBefore = m_s->keyboard;
        m_s->keyboard = window;
        return {};
    }
    PlatformStatus returnKeyboard(int64_t window) override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("overlay.returnKeyboard", std::to_string(window))) return *e;
        if (m_s->keyboard == window) m_s->keyboard = m_s->keyboardBefore;
        m_s->keyboardBefore.reset();
        return {};
    }

  private:
    StatePtr m_s;
};

}  // namespace

std::shared_ptr<OverlaySurfaces> makeSimOverlaySurfaces(std::shared_ptr<SimDesktop::State> state) {
    return std::make_shared<SimOverlaySurfaces>(std::move(state));
}

}  // namespace taluvar::sim
