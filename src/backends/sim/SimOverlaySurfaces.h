#pragma once

#include <memory>

#include "backends/sim/SimDesktop.h"
#include "client/platform/OverlaySurfaces.h"

namespace taluvar::sim {

[[nodiscard]] std::shared_ptr<OverlaySurfaces> makeSimOverlaySurfaces(
    std::shared_ptr<SimDesktop::State> state);

}  // namespace taluvar::sim
