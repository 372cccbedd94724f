#pragma once

#include <memory>

#include "backends/sim/SimDesktop.h"
#include "client/platform/Workspace.h"

namespace taluvar::sim {

[[nodiscard]] std::shared_ptr<Workspace> makeSimWorkspace(std::shared_ptr<SimDesktop::State> state);

}  // namespace taluvar::sim
