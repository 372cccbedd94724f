#pragma once

#include <memory>

#include "backends/sim/SimDesktop.h"
#include "client/platform/ImageScaler.h"

namespace taluvar::sim {

[[nodiscard]] std::shared_ptr<ImageScaler> makeSimImageScaler(std::shared_ptr<SimDesktop::State> state);

}  // namespace taluvar::sim
