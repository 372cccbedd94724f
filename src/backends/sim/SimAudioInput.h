#pragma once

#include <memory>

#include "backends/sim/SimDesktop.h"
#include "client/platform/AudioInput.h"

namespace taluvar::sim {

[[nodiscard]] std::shared_ptr<AudioInput> makeSimAudioInput(std::shared_ptr<SimDesktop::State> state);

}  // namespace taluvar::sim
