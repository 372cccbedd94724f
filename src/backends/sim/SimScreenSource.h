#pragma once

#include <memory>

#include "backends/sim/SimDesktop.h"
#include "client/platform/ScreenSource.h"

namespace taluvar::sim {

[[nodiscard]] std::shared_ptr<ScreenSource> makeSimScreenSource(std::shared_ptr<SimDesktop::State> state);

}  // namespace taluvar::sim
