#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "client/platform/InputMonitor.h"
#include "core/safety/InputArbiter.h"
#include "core/safety/ObservedInput.h"
#include "core/wire/SessionClock.h"

namespace taluvar {

// Watches the user's own keyboard and mouse without changing anything, and
// lets the arbiter decide between carrying on, a takeover and the double-Esc
// stop. Everything here runs on the main thread, except that the double Esc
// is counted on the monitor's own thread where it has one: letting go of
// what the agent holds must not wait for a busy main thread.
class UserInputTap {
  public:
    using DecisionHandler = std::function<void(InputArbiter::Decision, const ObservedInput&)>;

    UserInputTap(const SessionClock& clock, std::shared_ptr<InputMonitor> monitor);
    ~UserInputTap();
    UserInputTap(const UserInputTap&) = delete;
    UserInputTap& operator=(const UserInputTap&) = delete;

    void setOnDecision(DecisionHandler handler) { m_onDecision = std::move(handler); }
    void setAgentBusy(std::function<bool()> busy) { m_agentBusy = std::move(busy); }
    // Runs on the monitor's own thread the moment the second Esc is read,
    // before the main thread hears of it; set before start().
    void setOnKillNow(std::function<void()> kill) { m_onKillNow = std::move(kill); }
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
    void onEventNow(const MonitoredEvent& event);

    const SessionClock& m_clock;
    std::shared_ptr<InputMonitor> m_monitor;
    DecisionHandler m_onDecision;
    std::function<bool()> m_agentBusy = [] { return false; };
    InputArbiter m_arbiter;
    std::optional<std::string> m_error;
    bool m_started = false;

    // The monitor thread's count of Esc presses, and its verdict on each user
    // Esc in read order, which the main thread takes as the Esc arrives there.
    std::function<void()> m_onKillNow;
    bool m_countsOnOwnThread = false;
    std::mutex m_nowLock;
    KillSwitch m_nowKillSwitch;
    std::deque<bool> m_escapeVerdicts;
};

}  // namespace taluvar
