#pragma once

#include <memory>

#include "backends/sim/SimDesktop.h"
#include "client/platform/SpeechService.h"

namespace taluvar::sim {

[[nodiscard]] std::shared_ptr<SpeechService> makeSimSpeechService(std::shared_ptr<SimDesktop::State> state);

}  // namespace taluvar::sim
