#pragma once

#include <memory>

#include "backends/sim/SimDesktop.h"
#include "client/platform/WindowList.h"

namespace taluvar::sim {

[[nodiscard]] std::shared_ptr<WindowList> makeSimWindowList(std::shared_ptr<SimDesktop::State> state);

}  // namespace taluvar::sim
