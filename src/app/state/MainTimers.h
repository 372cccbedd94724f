#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "client/runtime/MainThreadDispatcher.h"
#include "client/runtime/Scheduler.h"

namespace taluvar {

// Delayed work for objects that live on the main thread: the delay runs on
// the scheduler, the work on the main thread, and cancelling the handle on
// the main thread stops it even when the delay has already passed.
class MainTimers {
  public:
    MainTimers(std::shared_ptr<Scheduler> scheduler, std::shared_ptr<MainThreadDispatcher> mainThread)
        : m_scheduler(std::move(scheduler)), m_main(std::move(mainThread)) {}

    TimerHandle after(std::chrono::milliseconds delay, std::function<void()> work) const {
        TimerHandle handle = TimerHandle::make();
        std::weak_ptr<MainThreadDispatcher> main = m_main;
        (void)m_scheduler->after(delay, [main, handle, work = std::move(work)]() mutable {
            if (handle.isCancelled()) return;
            if (auto m = main.lock()) {
                m->post([handle, work = std::move(work)] {
                    if (!handle.isCancelled()) work();
                });
            }
        });
        return handle;
    }

    // Runs the work later on the main thread.
    void post(std::function<void()> work) const { m_main->post(std::move(work)); }

    [[nodiscard]] const std::shared_ptr<Scheduler>& scheduler() const { return m_scheduler; }
    [[nodiscard]] const std::shared_ptr<MainThreadDispatcher>& mainThread() const { return m_main; }

  private:
    std::shared_ptr<Scheduler> m_scheduler;
    std::shared_ptr<MainThreadDispatcher> m_main;
};

}  // namespace taluvar
