#pragma once

#include <memory>

#include "backends/sim/SimDesktop.h"
#include "client/platform/JpegEncoder.h"

namespace taluvar::sim {

[[nodiscard]] std::shared_ptr<JpegEncoder> makeSimJpegEncoder(std::shared_ptr<SimDesktop::State> state);

}  // namespace taluvar::sim
