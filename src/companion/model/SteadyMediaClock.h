#pragma once

#include "companion/model/MediaClock.h"

namespace taluvar {

// The system's monotonic clock (seconds since boot on Linux).
class SteadyMediaClock final : public MediaClock {
  public:
    [[nodiscard]] double now() const override;
};

}  // namespace taluvar
