#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include "client/runtime/MainThreadDispatcher.h"

namespace taluvar::sim {

// Keeps posted work until the test runs it, so "later, on the main thread"
// becomes an explicit step of the test.
class ManualDispatcher final : public MainThreadDispatcher {
  public:
    void post(std::function<void()> work) override;
    // Runs work posted so far, and work that work posts, in order; returns the count.
    size_t runPending();
    [[nodiscard]] size_t pendingCount() const;

  private:
    mutable std::mutex m_mutex;
    std::deque<std::function<void()>> m_work;
};

}  // namespace taluvar::sim
