#pragma once

namespace taluvar {

// The buddy's time base: monotonic seconds from an arbitrary origin, the same
// reading the overlay passes to each frame step.
class MediaClock {
  public:
    virtual ~MediaClock() = default;
    [[nodiscard]] virtual double now() const = 0;
};

}  // namespace taluvar
