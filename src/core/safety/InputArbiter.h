#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/safety/KillSwitch.h"
#include "core/safety/ObservedInput.h"

namespace taluvar {

// Decides for each input event of the user whether the agent carries on, is
// interrupted (the user takes over) or stops everything (double Esc).
class InputArbiter {
  public:
    enum class Decision { ignore, interrupt, killAll };

    static constexpr uint16_t escapeKeyCode = 53;

    InputArbiter() = default;

    [[nodiscard]] const KillSwitch& killSwitch() const { return m_killSwitch; }
    [[nodiscard]] KillSwitch& killSwitch() { return m_killSwitch; }
    [[nodiscard]] int64_t moveThreshold() const { return m_moveThreshold; }
    void setMoveThreshold(int64_t count) { m_moveThreshold = count; }
    [[nodiscard]] double moveWindow() const { return m_moveWindow; }
    void setMoveWindow(double seconds) { m_moveWindow = seconds; }
    [[nodiscard]] const std::optional<double>& lastUserInput() const { return m_lastUserInput; }

    Decision observe(const ObservedInput& input, bool agentBusy);
    // Seconds since the user's latest event; infinity before the first.
    [[nodiscard]] double idleFor(double now) const;

  private:
    KillSwitch m_killSwitch{1.0};
    int64_t m_moveThreshold = 3;
    double m_moveWindow = 0.25;
    std::vector<double> m_moves;
    std::optional<double> m_lastUserInput;
};

}  // namespace taluvar
