#pragma once

#include <memory>

#include "backends/sim/SimDesktop.h"
#include "client/platform/PermissionProbe.h"

namespace taluvar::sim {

[[nodiscard]] std::shared_ptr<PermissionProbe> makeSimPermissionProbe(
    std::shared_ptr<SimDesktop::State> state);

}  // namespace taluvar::sim
