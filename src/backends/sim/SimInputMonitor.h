#pragma once

#include <memory>

#include "backends/sim/SimDesktop.h"
#include "client/platform/InputMonitor.h"

namespace taluvar::sim {

[[nodiscard]] std::shared_ptr<InputMonitor> makeSimInputMonitor(std::shared_ptr<SimDesktop::State> state);

}  // namespace taluvar::sim
