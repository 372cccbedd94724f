#pragma once

#include <map>
#include <mutex>
#include <utility>

#include "client/runtime/Scheduler.h"

namespace taluvar::sim {

// A clock that only moves when the test advances it. Timers fire inside
// advance(), on the test's thread, in order of their due time.
class ManualScheduler final : public Scheduler {
  public:
    explicit ManualScheduler(double startSeconds = 0) : m_now(startSeconds) {}

    [[nodiscard]] double now() const override;
    TimerHandle after(std::chrono::milliseconds delay, std::function<void()> work) override;

    // Moves the clock forward, firing every timer that falls due on the way
    // (including timers scheduled by fired work); returns how many fired.
    size_t advance(std::chrono::milliseconds by);
    void advanceSeconds(double seconds);
    [[nodiscard]] size_t pendingTimers() const;

  private:
    struct Entry {
        TimerHandle handle;
        std::function<void()> work;
    };
    size_t advanceTo(double target);

    mutable std::mutex m_mutex;
    double m_now;
    std::map<std::pair<double, unsigned long long>, Entry> m_timers;
    unsigned long long m_nextNumber = 0;
};

}  // namespace taluvar::sim
