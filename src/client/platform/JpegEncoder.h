#pragma once

#include <cstdint>
#include <vector>

#include "client/platform/PlatformResult.h"

namespace taluvar {

// Encodes 32-bit BGRA rows as a JPEG image.
class JpegEncoder {
  public:
    virtual ~JpegEncoder() = default;
    // quality 0..1.
    virtual PlatformResult<std::vector<uint8_t>> encode(const uint8_t* bgra, int64_t width, int64_t height,
                                                        int64_t bytesPerRow, double quality) = 0;
};

}  // namespace taluvar
