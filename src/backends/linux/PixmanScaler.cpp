#include "backends/linux/PixmanScaler.h"

#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>

#include "client/runtime/BandWorkers.h"

namespace taluvar::linux_backend {

namespace {

struct ImageUnref {
    void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using Image = std::unique_ptr<pixman_image_t, ImageUnref>;

// pixman takes int sizes and 16.16 fixed-point transforms, and rows of whole pixels.
bool usable(const uint8_t* bytes, int64_t width, int64_t height, int64_t bytesPerRow) {
    constexpr int64_t largest = 32767;
    return bytes != nullptr && reinterpret_cast<uintptr_t>(bytes) % 4 == 0 && width >= 1 && height >= 1 &&
           width <= largest && height <= largest && bytesPerRow >= width * 4 && bytesPerRow % 4 == 0 &&
           bytesPerRow <= INT32_MAX;
}

constexpr int64_t minRowsPerBand = 32;  // below this a band costs more to hand out than to scale
constexpr int64_t bandsPerThread = 3;
// A frame's encode follows its scale within a fraction of a millisecond.
constexpr std::chrono::microseconds encodeFollows{1000};

const char* const outOfMemory = "cannot scale the image: out of memory";

// Destination rows [top, bottom) of the scaled image. pixman images keep
// state they work out on first use, so every band makes its own.
bool scaleRows(const uint8_t* from, int64_t fromWidth, int64_t fromHeight, int64_t fromBytesPerRow,
               uint8_t* to, int64_t toWidth, int64_t toHeight, int64_t toBytesPerRow, int32_t top,
               int32_t bottom) {
    // pixman only reads a source image, whatever its signature says.
    Image src(pixman_image_create_bits_no_clear(
        PIXMAN_x8r8g8b8, static_cast<int>(fromWidth), static_cast<int>(fromHeight),
        reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(from)), static_cast<int>(fromBytesPerRow)));
    Image dst(pixman_image_create_bits_no_clear(PIXMAN_a8r8g8b8, static_cast<int>(toWidth),
                                                static_cast<int>(toHeight), reinterpret_cast<uint32_t*>(to),
                                                static_cast<int>(toBytesPerRow)));
    if (!src || !dst) return false;
    if (fromWidth != toWidth || fromHeight != toHeight) {
        pixman_transform_t t;
        pixman_transform_init_scale(
            &t, pixman_double_to_fixed(static_cast<double>(fromWidth) / static_cast<double>(toWidth)),
            pixman_double_to_fixed(static_cast<double>(fromHeight) / static_cast<double>(toHeight)));
        if (!pixman_image_set_transform(src.get(), &t) ||
            !pixman_image_set_filter(src.get(), PIXMAN_FILTER_BILINEAR, nullptr, 0)) {
            return false;
        }
        // The edges repeat outwards, so no black seeps in from outside the image.
        pixman_image_set_repeat(src.get(), PIXMAN_REPEAT_PAD);
    }
    pixman_image_composite32(PIXMAN_OP_SRC, src.get(), nullptr, dst.get(), 0, top, 0, 0, 0, top,
                             static_cast<int32_t>(toWidth), bottom - top);
    return true;
}

}  // namespace

PixmanScaler::PixmanScaler(std::shared_ptr<BandWorkers> bands) : m_bands(std::move(bands)) {}

PlatformStatus PixmanScaler::scale(const uint8_t* from, int64_t fromWidth, int64_t fromHeight,
                                   int64_t fromBytesPerRow, uint8_t* to, int64_t toWidth, int64_t toHeight,
                                   int64_t toBytesPerRow) {
    if (!usable(from, fromWidth, fromHeight, fromBytesPerRow) ||
        !usable(to, toWidth, toHeight, toBytesPerRow))
        return PlatformError{"cannot scale an empty or malformed image"};
    const int bands = m_bands ? static_cast<int>(std::min<int64_t>(bandsPerThread * m_bands->bands(),
                                                                   toHeight / minRowsPerBand))
                              : 1;
    if (bands <= 1) {
        if (!scaleRows(from, fromWidth, fromHeight, fromBytesPerRow, to, toWidth, toHeight, toBytesPerRow, 0,
                       static_cast<int32_t>(toHeight)))
            return PlatformError{outOfMemory};
        return {};
    }
    // Each destination row samples the source on its own, so bands of rows
    // come out exactly as the whole would.
    std::vector<char> failed(static_cast<size_t>(bands), 0);
    m_bands->run(
        bands,
        [&](int band) {
            const auto top = static_cast<int32_t>(toHeight * band / bands);
            const auto bottom = static_cast<int32_t>(toHeight * (band + 1) / bands);
            failed[static_cast<size_t>(band)] = !scaleRows(from, fromWidth, fromHeight, fromBytesPerRow, to,
                                                           toWidth, toHeight, toBytesPerRow, top, bottom);
        },
        encodeFollows);
    if (std::find(failed.begin(), failed.end(), 1) != failed.end()) return PlatformError{outOfMemory};
    return {};
}

}  // namespace taluvar::linux_backend
