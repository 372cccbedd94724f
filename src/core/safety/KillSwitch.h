#pragma once

#include <optional>
#include <string>

namespace taluvar {

// The user's emergency stop: Esc pressed twice within `window` seconds.
class KillSwitch {
  public:
    explicit KillSwitch(double window = 1.0) : m_window(window) {}

    [[nodiscard]] double window() const { return m_window; }
    [[nodiscard]] const std::optional<double>& lastEscape() const { return m_lastEscape; }
    [[nodiscard]] const std::optional<std::string>& reason() const { return m_reason; }
    [[nodiscard]] bool stopped() const { return m_reason.has_value(); }

    // True when this press, at session time `t`, completes a double press.
    bool onEscape(double t);
    // The first reason given is kept.
    void trigger(std::string reason);
    void reset();

    friend bool operator==(const KillSwitch&, const KillSwitch&) = default;

  private:
    double m_window;
    std::optional<double> m_lastEscape;
    std::optional<std::string> m_reason;
};

}  // namespace taluvar
