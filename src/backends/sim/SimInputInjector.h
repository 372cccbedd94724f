#pragma once

#include <memory>

#include "backends/sim/SimDesktop.h"
#include "client/platform/InputInjector.h"

namespace taluvar::sim {

[[nodiscard]] std::shared_ptr<InputInjector> makeSimInputInjector(std::shared_ptr<SimDesktop::State> state);

}  // namespace taluvar::sim
