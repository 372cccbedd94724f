#pragma once

#include <memory>

#include "backends/sim/SimDesktop.h"
#include "client/platform/AccessibilityTree.h"

namespace taluvar::sim {

[[nodiscard]] std::shared_ptr<AccessibilityTree> makeSimAccessibilityTree(
    std::shared_ptr<SimDesktop::State> state);

}  // namespace taluvar::sim
