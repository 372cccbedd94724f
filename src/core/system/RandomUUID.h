#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace taluvar {

// A fresh version 4 UUID: 122 random bits with the version and variant fixed.
// Each thread draws from an engine of its own, seeded from the system.
[[nodiscard]] std::array<uint8_t, 16> randomUUID();

// The usual text form, 8-4-4-4-12 lower-case hexadecimal digits.
[[nodiscard]] std::string uuidText(const std::array<uint8_t, 16>& bytes);
// The 32 digits alone, lower-case, for identifiers that carry a prefix of their own.
[[nodiscard]] std::string uuidDigits(const std::array<uint8_t, 16>& bytes);

}  // namespace taluvar
