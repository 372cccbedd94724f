#include "backends/linux/TurboJpegEncoder.h"

#include <turbojpeg.h>

#include <climits>
#include <cmath>

namespace taluvar {

TurboJpegEncoder::~TurboJpegEncoder() {
    if (m_handle != nullptr) tjDestroy(m_handle);
}

PlatformResult<std::vector<uint8_t>> TurboJpegEncoder::encode(const uint8_t* bgra, int64_t width,
                                                              int64_t height, int64_t bytesPerRow,
                                                              double quality) {
    if (bgra == nullptr || width < 1 || height < 1 || width > INT_MAX || height > INT_MAX ||
        bytesPerRow < width * 4 || bytesPerRow > INT_MAX) {
        return PlatformError{"cannot encode an empty or malformed image"};
    }
    std::lock_guard lock(m_mutex);
    if (m_handle == nullptr) {
        m_handle = tjInitCompress();
        if (m_handle == nullptr) return PlatformError{"cannot start the JPEG encoder"};
    }
    int q = static_cast<int>(std::lround(std::isfinite(quality) ? quality * 100 : 55));
    q = std::max(1, std::min(100, q));
    // Room for the worst case, kept between frames, so the encoder never grows
    // its output while it writes.
    unsigned long room = tjBufSize(static_cast<int>(width), static_cast<int>(height), TJSAMP_420);
    if (room == static_cast<unsigned long>(-1)) return PlatformError{"cannot encode an image this large"};
    if (m_out.size() < room) m_out.resize(room);
    unsigned char* out = m_out.data();
    unsigned long size = room;
    int rc = tjCompress2(m_handle, bgra, static_cast<int>(width), static_cast<int>(bytesPerRow),
                         static_cast<int>(height), TJPF_BGRX, &out, &size, TJSAMP_420, q,
                         TJFLAG_FASTDCT | TJFLAG_NOREALLOC);
    if (rc != 0) return PlatformError{"JPEG encoding failed: " + std::string(tjGetErrorStr2(m_handle))};
    return std::vector<uint8_t>(out, out + size);
}

}  // namespace taluvar
