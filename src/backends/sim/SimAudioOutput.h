#pragma once

#include <memory>

#include "backends/sim/SimDesktop.h"
#include "client/platform/AudioOutput.h"

namespace taluvar::sim {

[[nodiscard]] std::shared_ptr<AudioOutput> makeSimAudioOutput(std::shared_ptr<SimDesktop::State> state);

}  // namespace taluvar::sim
