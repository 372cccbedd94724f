#pragma once

#include <array>
#include <cstdint>

namespace taluvar {

// A fresh version 4 UUID: 122 random bits with the version and variant fixed.
// Each thread draws from an engine of its own, seeded from the system.
[[nodiscard]] std::array<uint8_t, 16> randomUUID();

}  // namespace taluvar
