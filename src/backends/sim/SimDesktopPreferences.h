#pragma once

#include <memory>

#include "backends/sim/SimDesktop.h"
#include "client/platform/DesktopPreferences.h"

namespace taluvar::sim {

[[nodiscard]] std::shared_ptr<DesktopPreferences> makeSimDesktopPreferences(
    std::shared_ptr<SimDesktop::State> state);

}  // namespace taluvar::sim
