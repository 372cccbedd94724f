#include "backends/sim/SimDisplaySource.h"

#include "backends/sim/SimDesktopState.h"

namespace taluvar::sim {

namespace {

class SimDisplaySource final : public DisplaySource {
  public:
    explicit SimDisplaySource(StatePtr s) : m_s(std::move(s)) {}
    PlatformResult<std::vector<uint32_t>> activeDisplays() override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("displays.active")) return *e;
        std::vector<uint32_t> ids;
        for (const auto& d : m_s->displays) ids.push_back(d.id);
        return ids;
    }
    PlatformResult<uint32_t> mainDisplay() override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("displays.main")) return *e;
        return m_s->mainDisplay;
    }
    PlatformResult<Rect> bounds(uint32_t id) override {
        std::lock_guard lock(m_s->mutex);
        for (const auto& d : m_s->displays) {
            if (d.id == id) return d.bounds;
        }
        return PlatformError{"no display with id " + std::to_string(id)};
    }
    std::optional<DisplayMode> currentMode(uint32_t id) override {
        std::lock_guard lock(m_s->mutex);
        for (const auto& d : m_s->displays) {
            if (d.id == id) return d.mode;
        }
        return std::nullopt;
    }
    PlatformResult<Point> pointerLocation() override {
        std::lock_guard lock(m_s->mutex);
        if (auto e = m_s->record("pointer")) return *e;
        return m_s->pointer;
    }

  private:
    StatePtr m_s;
};

}  // namespace

std::shared_ptr<DisplaySource> makeSimDisplaySource(std::shared_ptr<SimDesktop::State> state) {
    return std::make_shared<SimDisplaySource>(std::move(state));
}

}  // namespace taluvar::sim
