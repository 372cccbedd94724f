#pragma once

#include <mutex>

#include "client/platform/JpegEncoder.h"

namespace taluvar {

// JPEG through libturbojpeg, straight from the capture's BGRX rows.
class TurboJpegEncoder final : public JpegEncoder {
  public:
    TurboJpegEncoder() = default;
    ~TurboJpegEncoder() override;
    TurboJpegEncoder(const TurboJpegEncoder&) = delete;
    TurboJpegEncoder& operator=(const TurboJpegEncoder&) = delete;

    PlatformResult<std::vector<uint8_t>> encode(const uint8_t* bgra, int64_t width, int64_t height,
                                                int64_t bytesPerRow, double quality) override;

  private:
    std::mutex m_mutex;
    void* m_handle = nullptr;  // made on first use
    std::vector<uint8_t> m_out;
};

}  // namespace taluvar
