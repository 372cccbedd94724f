#pragma once

#include <cstdint>
#include <functional>

namespace taluvar {

// Monotonic seconds since the session began; shared read-only by every thread
// of a session.
class SessionClock {
  public:
    using UptimeSource = std::function<uint64_t()>;

    SessionClock();
    // `startNanos` must not lie in the future of the uptime source.
    explicit SessionClock(uint64_t startNanos, UptimeSource uptime = systemUptimeNanos);

    [[nodiscard]] uint64_t start() const { return m_start; }
    [[nodiscard]] double now() const;
    // Milliseconds elapsed since the session time `t`.
    [[nodiscard]] double ms(double since) const { return (now() - since) * 1000.0; }

    // The system's monotonic uptime in nanoseconds.
    [[nodiscard]] static uint64_t systemUptimeNanos();

  private:
    uint64_t m_start;
    UptimeSource m_uptime;
};

}  // namespace taluvar
