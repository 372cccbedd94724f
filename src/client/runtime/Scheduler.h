#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace taluvar {

// A scheduled piece of work that may be called off before it runs. Copies
// share the same timer; a default handle refers to nothing.
class TimerHandle {
  public:
    TimerHandle() = default;
    [[nodiscard]] static TimerHandle make() {
        TimerHandle h;
        h.m_cancelled = std::make_shared<std::atomic<bool>>(false);
        return h;
    }
    void cancel() const {
        if (m_cancelled) m_cancelled->store(true);
    }
    [[nodiscard]] bool isCancelled() const { return m_cancelled && m_cancelled->load(); }

  private:
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};

// Clock and timers. now() is monotonic seconds from an arbitrary origin.
class Scheduler {
  public:
    virtual ~Scheduler() = default;
    [[nodiscard]] virtual double now() const = 0;
    // Runs the work once the delay has passed, unless the handle is cancelled
    // first. On which thread it runs is the implementation's to say.
    virtual TimerHandle after(std::chrono::milliseconds delay, std::function<void()> work) = 0;
};

}  // namespace taluvar
