#pragma once

#include <cstdint>

#include "client/platform/PlatformResult.h"

namespace taluvar {

// Brings a 32-bit BGRX image to another size with bilinear filtering, for a
// screen source that hands over its native pixels and leaves the stream's size
// to the capturer.
class ImageScaler {
  public:
    virtual ~ImageScaler() = default;
    // Writes all of `to`, whose alpha bytes come out opaque. Any thread.
    virtual PlatformStatus scale(const uint8_t* from, int64_t fromWidth, int64_t fromHeight,
                                 int64_t fromBytesPerRow, uint8_t* to, int64_t toWidth, int64_t toHeight,
                                 int64_t toBytesPerRow) = 0;
};

}  // namespace taluvar
