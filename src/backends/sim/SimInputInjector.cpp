#include "backends/sim/SimInputInjector.h"

#include "backends/sim/SimDesktopState.h"

namespace taluvar::sim {

namespace {

std::string targetText(const PostTarget& t) {
    return t.isSystem() ? "system" : "pid " + pidText(t.pid);
}

class SimInputInjector final : public InputInjector {
  public:
    explicit SimInputInjector(StatePtr s) : m_s(std::move(s)) {}
    bool canInject() const override {
        std::lock_guard lock(m_s->mutex);
        return m_s->failures.count("inject") == 0;
    }
    PlatformStatus inject(const InjectedEvent& event, const PostTarget& target) override {
        std::function<void(const MonitoredEvent&)> monitor;
        MonitoredEvent echo;
        {
            std::lock_guard lock(m_s->mutex);
            if (auto e = m_s->record("inject", targetText(target))) return *e;
            m_s->injected.emplace_back(event, target);
            if (event.kind == InjectedEvent::Kind::mouseMove ||
                event.kind == InjectedEvent::Kind::mouseDrag ||
                event.kind == InjectedEvent::Kind::mouseDown || event.kind == InjectedEvent::Kind::mouseUp) {
                if (target.isSystem()) m_s->pointer = event.point;
            }
            // Injected events reach a running monitor tagged as the agent's own.
            if (m_s->monitor && m_s->ownEventTag && target.isSystem()) {
                monitor = m_s->monitor;
                echo.userData = *m_s->ownEventTag;
                echo.button = event.button;
                switch (event.kind) {
                    case InjectedEvent::Kind::mouseMove:
                        echo.kind = MonitoredEvent::Kind::mouseMove;
                        break;
                    case InjectedEvent::Kind::mouseDrag:
                        echo.kind = MonitoredEvent::Kind::mouseDrag;
                        break;
                    case InjectedEvent::Kind::mouseDown:
                        echo.kind = MonitoredEvent::Kind::mouseDown;
                        break;
                    case InjectedEvent::Kind::mouseUp:
                        echo.kind = MonitoredEvent::Kind::mouseUp;
                        break;
                    case InjectedEvent::Kind::scroll:
                        echo.kind = MonitoredEvent::Kind::scroll;
                        break;
                    case InjectedEvent::Kind::keyDown:
                    case InjectedEvent::Kind::text:
                        echo.kind = MonitoredEvent::Kind::keyDown;
                        echo.keyCode = event.keyCode;
                        break;
                    case InjectedEvent::Kind::keyUp:
                        echo.kind = MonitoredEvent::Kind::keyUp;
                        echo.keyCode = event.keyCode;
                        break;
                }
            }
        }
        if (monitor) monitor(echo);
        return {};
    }

  private:
    StatePtr m_s;
};

}  // namespace

std::shared_ptr<InputInjector> makeSimInputInjector(std::shared_ptr<SimDesktop::State> state) {
    return std::make_shared<SimInputInjector>(std::move(state));
}

}  // namespace taluvar::sim
