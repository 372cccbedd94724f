#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace taluvar::linux_backend {

// One JPEG out of JPEGs of horizontal strips of an image, encoded alike:
// each strip becomes one restart interval, so the strips can be encoded side
// by side and the joined image decodes exactly as one encoded whole.
class JpegStrips {
  public:
    // Rows of every strip but the last must be a multiple of the encoding's
    // MCU height; mcusPerStrip is the MCU count of a full strip.
    // Nothing when the strips are not plain baseline JPEGs with the same
    // tables and width, or already use restart intervals.
    [[nodiscard]] static std::optional<std::vector<uint8_t>> join(
        const std::vector<std::span<const uint8_t>>& strips, uint16_t height, uint16_t mcusPerStrip);
};

}  // namespace taluvar::linux_backend
