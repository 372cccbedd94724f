#pragma once

#include <memory>

#include "backends/sim/SimDesktop.h"
#include "client/platform/DisplaySource.h"

namespace taluvar::sim {

[[nodiscard]] std::shared_ptr<DisplaySource> makeSimDisplaySource(std::shared_ptr<SimDesktop::State> state);

}  // namespace taluvar::sim
