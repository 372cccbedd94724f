#include "backends/sim/ManualScheduler.h"

#include <algorithm>

namespace taluvar::sim {

double ManualScheduler::now() const {
    std::lock_guard lock(m_mutex);
    return m_now;
}

TimerHandle ManualScheduler::after(std::chrono::milliseconds delay, std::function<void()> work) {
    TimerHandle handle = TimerHandle::make();
    if (!work) return handle;
    std::lock_guard lock(m_mutex);
    double due = m_now + static_cast<double>(std::max<long long>(delay.count(), 0)) / 1000.0;
    m_timers.emplace(std::make_pair(due, m_nextNumber++), Entry{handle, std::move(work)});
    return handle;
}

size_t ManualScheduler::advance(std::chrono::milliseconds by) {
    double target;
    {
        std::lock_guard lock(m_mutex);
        target = m_now + static_cast<double>(std::max<long long>(by.count(), 0)) / 1000.0;
    }
    return advanceTo(target);
}

void ManualScheduler::advanceSeconds(double seconds) {
    double target;
    {
        std::lock_guard lock(m_mutex);
        target = m_now + std::max(seconds, 0.0);
    }
    advanceTo(target);
}

size_t ManualScheduler::advanceTo(double target) {
    size_t fired = 0;
    for (;;) {
        Entry entry;
        {
            std::lock_guard lock(m_mutex);
            auto first = m_timers.begin();
            if (first == m_timers.end() || first->first.first > target) {
                m_now = target;
                return fired;
            }
            m_now = std::max(m_now, first->first.first);
            entry = std::move(first->second);
            m_timers.erase(first);
        }
        if (entry.handle.isCancelled()) continue;
        entry.work();
        ++fired;
    }
}

size_t ManualScheduler::pendingTimers() const {
    std::lock_guard lock(m_mutex);
    size_t n = 0;
    for (const auto& [key, entry] : m_timers) {
        if (!entry.handle.isCancelled()) ++n;
    }
    return n;
}

}  // namespace taluvar::sim
