#pragma once

#include <memory>

#include "backends/sim/SimDesktop.h"
#include "client/platform/KeyboardLayoutSource.h"

namespace taluvar::sim {

[[nodiscard]] std::shared_ptr<KeyboardLayoutSource> makeSimKeyboardLayoutSource(
    std::shared_ptr<SimDesktop::State> state);

}  // namespace taluvar::sim
