#pragma once

#include <memory>

#include "client/platform/ImageScaler.h"

namespace taluvar {
class BandWorkers;
}  // namespace taluvar

namespace taluvar::linux_backend {

// Scaling through pixman, whose bilinear filter has SIMD paths for exactly
// this: 32-bit pixels, source over destination, pixel centres sampled. With
// band workers, bands of destination rows are scaled side by side.
class PixmanScaler final : public ImageScaler {
  public:
    explicit PixmanScaler(std::shared_ptr<BandWorkers> bands = nullptr);

    PlatformStatus scale(const uint8_t* from, int64_t fromWidth, int64_t fromHeight, int64_t fromBytesPerRow,
                         uint8_t* to, int64_t toWidth, int64_t toHeight, int64_t toBytesPerRow) override;

  private:
    std::shared_ptr<BandWorkers> m_bands;
};

}  // namespace taluvar::linux_backend
