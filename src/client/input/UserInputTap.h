#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/platform/InputMonitor.h"
#include "core/safety/InputArbiter.h"
#include "core/safety/ObservedInput.h"
#include "core/wire/SessionClock.h"

namespace taluvar {

// Watches the user's own keyboard and mouse without changing anything, and
// lets the arbiter decide between carrying on, a takeover and the double-Esc
// stop. Everything here runs on the main thread.
class UserInputTap {
  public:
    using DecisionHandler = std::function<void(InputArbiter::Decision, const ObservedInput&)>;

    UserInputTap(const SessionClock& clock, std::shared_ptr<InputMonitor> monitor);
    ~UserInputTap();
    UserInputTap(const UserInputTap&) = delete;
    UserInputTap& operator=(const UserInputTap&) = delete;

    void setOnDecision(DecisionHandler handler) { m_onDecision = std::move(handler); }
    void setAgentBusy(std::function<bool()> busy) { m_agentBusy = std::move(busy); }
    [[nodiscard]] const InputArbiter& arbiter() const { return m_arbiter; }
    [[nodiscard]] const std::optional<std::string>& error() const { return m_error; }
    [[nodiscard]] bool started() const { return m_started; }

    bool start();
    void stop();
    void resetKillSwitch();

    // The monitored event as the arbiter sees it; absent for events the tap
    // does not ask for (right and other button releases, other-button drags).
    [[nodiscard]] static std::optional<ObservedInput> observe(const MonitoredEvent& event, double time);
    InputArbiter::Decision handle(const ObservedInput& input);

  private:
    void onEvent(const MonitoredEvent& event);

    const SessionClock& m_clock;
    std::shared_ptr<InputMonitor> m_monitor;
    DecisionHandler m_onDecision;
    std::function<bool()> m_agentBusy = [] { return false; };
    InputArbiter m_arbiter;
    std::optional<std::string> m_error;
    bool m_started = false;
};

}  // namespace taluvar
