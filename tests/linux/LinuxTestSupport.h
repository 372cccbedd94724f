#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "client/runtime/MainThreadDispatcher.h"

namespace taluvar::test {

// CI must run these tests for real; elsewhere a missing service skips them.
inline bool mustRun() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

// A main thread for the test body: posted work waits until the test runs it,
// and the test can wait for work to arrive from other threads.
class WaitingDispatcher final : public MainThreadDispatcher {
  public:
    void post(std::function<void()> work) override {
        {
            std::lock_guard lock(m_mutex);
            m_work.push_back(std::move(work));
        }
        m_wake.notify_all();
    }
    // Runs posted work until `done` holds or the deadline passes.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            std::function<void()> next;
            {
                std::unique_lock lock(m_mutex);
                if (!m_wake.wait_until(lock, deadline, [&] { return !m_work.empty(); })) return done();
                next = std::move(m_work.front());
                m_work.pop_front();
            }
            next();
        }
        return true;
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_work;
};

}  // namespace taluvar::test
