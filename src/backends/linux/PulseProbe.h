#pragma once

#include <chrono>

namespace taluvar::linux_backend {

// Whether the sound server answers within the time and names a default source
// that exists: the closest this desktop has to "microphone access".
[[nodiscard]] bool soundServerHasDefaultSource(std::chrono::milliseconds timeout);

}  // namespace taluvar::linux_backend
