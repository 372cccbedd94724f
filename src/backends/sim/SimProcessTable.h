#pragma once

#include <memory>

#include "backends/sim/SimDesktop.h"
#include "client/platform/ProcessTable.h"

namespace taluvar::sim {

[[nodiscard]] std::shared_ptr<ProcessTable> makeSimProcessTable(std::shared_ptr<SimDesktop::State> state);

}  // namespace taluvar::sim
