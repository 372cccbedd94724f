#pragma once

#include "client/platform/ImageScaler.h"

namespace taluvar {

// Scaling through pixman, whose bilinear filter has SIMD paths for exactly
// this: 32-bit pixels, source over destination, pixel centres sampled.
class PixmanScaler final : public ImageScaler {
  public:
    PlatformStatus scale(const uint8_t* from, int64_t fromWidth, int64_t fromHeight, int64_t fromBytesPerRow,
                         uint8_t* to, int64_t toWidth, int64_t toHeight, int64_t toBytesPerRow) override;
};

}  // namespace taluvar
