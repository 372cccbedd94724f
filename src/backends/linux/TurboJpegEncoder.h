#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/platform/JpegEncoder.h"

namespace taluvar {
class BandWorkers;
}  // namespace taluvar

namespace taluvar::linux_backend {

// JPEG through libturbojpeg, straight from the capture's BGRX rows. With band
// workers, a large image is encoded as strips side by side and joined into
// one JPEG with a restart interval per strip.
class TurboJpegEncoder final : public JpegEncoder {
  public:
    explicit TurboJpegEncoder(std::shared_ptr<BandWorkers> bands = nullptr);
    ~TurboJpegEncoder() override;
    TurboJpegEncoder(const TurboJpegEncoder&) = delete;
    TurboJpegEncoder& operator=(const TurboJpegEncoder&) = delete;

    PlatformResult<std::vector<uint8_t>> encode(const uint8_t* bgra, int64_t width, int64_t height,
                                                int64_t bytesPerRow, double quality) override;

  private:
    struct Strip {
        void* handle = nullptr;  // made on first use
        std::vector<uint8_t> out;
        unsigned long size = 0;
        std::string error;
    };

    // Into the strip's own buffer, kept between frames.
    bool encodeStrip(Strip& strip, const uint8_t* bgra, int width, int height, int bytesPerRow, int quality);

    std::shared_ptr<BandWorkers> m_bands;
    std::mutex m_mutex;
    std::vector<Strip> m_strips;
};

}  // namespace taluvar::linux_backend
