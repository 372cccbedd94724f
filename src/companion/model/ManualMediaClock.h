#pragma once

#include <atomic>

#include "companion/model/MediaClock.h"

namespace taluvar {

// A clock that moves only when told to, so tests step time exactly.
class ManualMediaClock final : public MediaClock {
  public:
    explicit ManualMediaClock(double startSeconds = 1000) : m_now(startSeconds) {}

    [[nodiscard]] double now() const override { return m_now; }
    void set(double seconds) { m_now = seconds; }
    void advance(double seconds) { m_now = m_now + seconds; }

  private:
    std::atomic<double> m_now;
};

}  // namespace taluvar
