#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "client/runtime/MainThreadDispatcher.h"

namespace taluvar::test {

// The main thread of a test: posted work waits until the test body pumps it,
// and the test can wait for work that other threads post.
class PumpedDispatcher final : public MainThreadDispatcher {
  public:
    void post(std::function<void()> work) override {
        {
            std::lock_guard lock(m_mutex);
            m_work.push_back(std::move(work));
        }
        m_posted.notify_all();
    }

    // Waits for one piece of posted work and runs it on this thread; false
    // when none came in time.
    bool runNext(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        std::function<void()> next;
        {
            std::unique_lock lock(m_mutex);
            if (!m_posted.wait_for(lock, timeout, [this] { return !m_work.empty(); })) return false;
            next = std::move(m_work.front());
            m_work.pop_front();
        }
        next();
        return true;
    }

    // Runs posted work as it comes until `done` holds; whether it came to hold in time.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            std::function<void()> next;
            {
                std::unique_lock lock(m_mutex);
                if (!m_posted.wait_until(lock, deadline, [this] { return !m_work.empty(); })) return done();
                next = std::move(m_work.front());
                m_work.pop_front();
            }
            next();
        }
        return true;
    }

    [[nodiscard]] size_t pending() const {
        std::lock_guard lock(m_mutex);
        return m_work.size();
    }

  private:
    mutable std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_work;
};

}  // namespace taluvar::test
