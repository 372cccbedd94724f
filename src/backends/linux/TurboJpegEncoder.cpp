#include "backends/linux/TurboJpegEncoder.h"

#include <turbojpeg.h>

#include <climits>
#include <cmath>
#include <span>

#include "backends/linux/JpegStrips.h"
#include "client/runtime/BandWorkers.h"

namespace taluvar::linux_backend {

namespace {

constexpr int mcuSize = 16;            // 4:2:0 sampling
constexpr int minMcuRowsPerStrip = 3;  // below this a strip costs more to hand out than to encode
constexpr int stripsPerThread = 2;

}  // namespace

TurboJpegEncoder::TurboJpegEncoder(std::shared_ptr<BandWorkers> bands) : m_bands(std::move(bands)) {}

TurboJpegEncoder::~TurboJpegEncoder() {
    for (Strip& s : m_strips) {
        if (s.handle != nullptr) tjDestroy(s.handle);
    }
}

bool TurboJpegEncoder::encodeStrip(Strip& strip, const uint8_t* bgra, int width, int height, int bytesPerRow,
                                   int quality) {
    if (strip.handle == nullptr) {
        strip.handle = tjInitCompress();
        if (strip.handle == nullptr) {
            strip.error = "cannot start the JPEG encoder";
            return false;
        }
    }
    // Room for the worst case, kept between frames, so the encoder never grows
    // its output while it writes.
    unsigned long room = tjBufSize(width, height, TJSAMP_420);
    if (room == static_cast<unsigned long>(-1)) {
        strip.error = "cannot encode an image this large";
        return false;
    }
    if (strip.out.size() < room) strip.out.resize(room);
    unsigned char* out = strip.out.data();
    strip.size = room;
    if (tjCompress2(strip.handle, bgra, width, bytesPerRow, height, TJPF_BGRX, &out, &strip.size, TJSAMP_420,
                    quality, TJFLAG_FASTDCT | TJFLAG_NOREALLOC) != 0) {
        strip.error = "JPEG encoding failed: " + std::string(tjGetErrorStr2(strip.handle));
        return false;
    }
    return true;
}

PlatformResult<std::vector<uint8_t>> TurboJpegEncoder::encode(const uint8_t* bgra, int64_t width,
                                                              int64_t height, int64_t bytesPerRow,
                                                              double quality) {
    if (bgra == nullptr || width < 1 || height < 1 || width > INT_MAX || height > INT_MAX ||
        bytesPerRow < width * 4 || bytesPerRow > INT_MAX) {
        return PlatformError{"cannot encode an empty or malformed image"};
    }
    std::lock_guard lock(m_mutex);
    int q = static_cast<int>(std::lround(std::isfinite(quality) ? quality * 100 : 55));
    q = std::max(1, std::min(100, q));
    const int w = static_cast<int>(width), h = static_cast<int>(height), bpr = static_cast<int>(bytesPerRow);

    // Strips of whole MCU rows, one restart interval each; JPEG sizes and
    // restart intervals are 16-bit.
    const int64_t mcuRows = (height + mcuSize - 1) / mcuSize;
    const int64_t mcusPerRow = (width + mcuSize - 1) / mcuSize;
    int strips = m_bands ? static_cast<int>(std::min<int64_t>(stripsPerThread * m_bands->bands(),
                                                              mcuRows / minMcuRowsPerStrip))
                         : 1;
    int64_t rowsPerStrip = height;
    if (strips > 1) {
        const int64_t mcuRowsPerStrip = (mcuRows + strips - 1) / strips;
        rowsPerStrip = mcuRowsPerStrip * mcuSize;
        strips = static_cast<int>((height + rowsPerStrip - 1) / rowsPerStrip);
        if (height > 65535 || width > 65535 || mcusPerRow * mcuRowsPerStrip > 65535) strips = 1;
    }
    if (m_strips.size() < static_cast<size_t>(std::max(strips, 1)))
        m_strips.resize(static_cast<size_t>(strips));

    if (strips > 1) {
        m_bands->run(strips, [&](int band) {
            const int64_t top = band * rowsPerStrip;
            const int rows = static_cast<int>(std::min(rowsPerStrip, height - top));
            Strip& strip = m_strips[static_cast<size_t>(band)];
            strip.error.clear();
            if (!encodeStrip(strip, bgra + top * bytesPerRow, w, rows, bpr, q)) strip.size = 0;
        });
        std::vector<std::span<const uint8_t>> parts;
        for (int i = 0; i < strips; ++i) {
            const Strip& s = m_strips[static_cast<size_t>(i)];
            if (!s.error.empty()) return PlatformError{s.error};
            parts.emplace_back(s.out.data(), s.size);
        }
        const auto mcusPerStrip = static_cast<uint16_t>(mcusPerRow * (rowsPerStrip / mcuSize));
        if (auto joined = JpegStrips::join(parts, static_cast<uint16_t>(height), mcusPerStrip))
            return std::move(*joined);
        // Strips this library did not write as expected: the whole image as one.
    }
    Strip& whole = m_strips.front();
    whole.error.clear();
    if (!encodeStrip(whole, bgra, w, h, bpr, q)) return PlatformError{whole.error};
    return std::vector<uint8_t>(whole.out.data(), whole.out.data() + whole.size);
}

}  // namespace taluvar::linux_backend
