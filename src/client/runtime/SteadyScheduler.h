#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "client/runtime/Scheduler.h"

namespace taluvar {

// The real clock: std::chrono::steady_clock, with one timer thread on which
// due work runs. Work that needs another thread posts itself there.
class SteadyScheduler final : public Scheduler {
  public:
    SteadyScheduler();
    ~SteadyScheduler() override;

    SteadyScheduler(const SteadyScheduler&) = delete;
    SteadyScheduler& operator=(const SteadyScheduler&) = delete;

    [[nodiscard]] double now() const override;
    TimerHandle after(std::chrono::milliseconds delay, std::function<void()> work) override;

  private:
    using Clock = std::chrono::steady_clock;
    struct Entry {
        TimerHandle handle;
        std::function<void()> work;
    };
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Keyed by due time and then by submission number, so equal times keep order.
    std::map<std::pair<Clock::time_point, unsigned long long>, Entry> m_timers;
    unsigned long long m_nextNumber = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace taluvar
