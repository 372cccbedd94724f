#pragma once

#include <vector>

#include <cstdint>

namespace taluvar {

// Loudness of 16-bit samples.
namespace AudioLevel {

// Root mean square of the samples scaled to -1..1; 0 for no samples.
[[nodiscard]] double rms(const std::vector<int16_t>& samples);
// 0 at -50 dBFS and below, 1 at 0 dBFS, linear in decibels between.
[[nodiscard]] double level(const std::vector<int16_t>& samples);

}  // namespace AudioLevel

}  // namespace taluvar
