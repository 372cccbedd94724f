#include "backends/sim/SimAccessibilityTree.h"

#include "backends/sim/SimDesktopState.h"

namespace taluvar::sim {

namespace {

class SimAccessibilityTree final : public AccessibilityTree {
  public:
    explicit SimAccessibilityTree(StatePtr s) : m_s(std::move(s)) {}
    PlatformResult<AccessibleElementPtr> application(int32_t pid) override {
        std::lock_guard lock(m_s->mutex);
        auto it = m_s->appElements.find(pid);
        if (it == m_s->appElements.end())
            return PlatformError{"process " + pidText(pid) + " has no accessibility tree"};
        return AccessibleElementPtr(it->second);
    }
    PlatformResult<AccessibleElementPtr> systemWide() override {
        std::lock_guard lock(m_s->mutex);
        return AccessibleElementPtr(m_s->systemWide);
    }
    bool isTrusted(bool prompt) override {
        std::lock_guard lock(m_s->mutex);
        m_s->record("ax.trusted", prompt ? "prompt" : "");
        return m_s->axTrusted;
    }

  private:
    StatePtr m_s;
};

}  // namespace

std::shared_ptr<AccessibilityTree> makeSimAccessibilityTree(std::shared_ptr<SimDesktop::State> state) {
    return std::make_shared<SimAccessibilityTree>(std::move(state));
}

}  // namespace taluvar::sim
