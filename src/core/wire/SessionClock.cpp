#include "core/wire/SessionClock.h"

#include <time.h>

namespace taluvar {

uint64_t SessionClock::systemUptimeNanos() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000ull + static_cast<uint64_t>(ts.tv_nsec);
}

SessionClock::SessionClock() : SessionClock(systemUptimeNanos()) {}

SessionClock::SessionClock(uint64_t startNanos, UptimeSource uptime)
    : m_start(startNanos), m_uptime(std::move(uptime)) {}

double SessionClock::now() const {
    uint64_t elapsed = m_uptime() - m_start;
    return static_cast<double>(elapsed) / 1e9;
}

}  // namespace taluvar
