#include "client/runtime/SteadyScheduler.h"

#include <exception>
#include <string>

#include "core/system/Log.h"

namespace taluvar {

SteadyScheduler::SteadyScheduler() {
    m_thread = std::thread([this] { run(); });
}

SteadyScheduler::~SteadyScheduler() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

double SteadyScheduler::now() const {
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

TimerHandle SteadyScheduler::after(std::chrono::milliseconds delay, std::function<void()> work) {
    TimerHandle handle = TimerHandle::make();
    if (!work) return handle;
    if (delay.count() < 0) delay = std::chrono::milliseconds(0);
    {
        std::lock_guard lock(m_mutex);
        m_timers.emplace(std::make_pair(Clock::now() + delay, m_nextNumber++),
                         Entry{handle, std::move(work)});
    }
    m_wake.notify_all();
    return handle;
}

void SteadyScheduler::run() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_timers.empty()) {
            m_wake.wait(lock);
            continue;
        }
        auto due = m_timers.begin()->first.first;
        if (Clock::now() < due) {
            m_wake.wait_until(lock, due);
            continue;
        }
        Entry entry = std::move(m_timers.begin()->second);
        m_timers.erase(m_timers.begin());
        if (entry.handle.isCancelled()) continue;
        lock.unlock();
        try {
            entry.work();
        } catch (const std::exception& e) {
            Log::write(LogCategory::runtime, LogLevel::warning,
                       std::string("timer work failed: ") + e.what());
        } catch (...) {
            Log::write(LogCategory::runtime, LogLevel::warning, "timer work failed");
        }
        lock.lock();
    }
}

}  // namespace taluvar
