#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdint>
#include <vector>

#include "backends/linux/TurboJpegEncoder.h"

namespace taluvar {
namespace {

// The encoder keeps its output room between frames: frames of other sizes,
// larger and smaller, must still come out whole.
TEST(TurboJpegEncoder, FramesOfChangingSizesDecodeWhole) {
    TurboJpegEncoder encoder;
    struct Size {
        int width, height;
    };
    for (Size size : {Size{64, 48}, Size{1024, 576}, Size{33, 17}, Size{1024, 576}}) {
        std::vector<uint8_t> bgrx(static_cast<size_t>(size.width * size.height * 4));
        for (size_t i = 0; i < bgrx.size(); i += 4) {
            bgrx[i] = 200;                                           // blue
            bgrx[i + 1] = static_cast<uint8_t>((i / 4) * 97 % 256);  // detail to make the output large
        }
        auto jpeg = encoder.encode(bgrx.data(), size.width, size.height, size.width * 4, 0.55);
        ASSERT_TRUE(jpeg.ok()) << jpeg.error().message;
        tjhandle h = tjInitDecompress();
        int w = 0, hgt = 0, sub = 0, space = 0;
        ASSERT_EQ(tjDecompressHeader3(h, jpeg.value().data(), jpeg.value().size(), &w, &hgt, &sub, &space),
                  0);
        EXPECT_EQ(w, size.width);
        EXPECT_EQ(hgt, size.height);
        std::vector<uint8_t> back(static_cast<size_t>(w * hgt * 4));
        EXPECT_EQ(
            tjDecompress2(h, jpeg.value().data(), jpeg.value().size(), back.data(), w, 0, hgt, TJPF_BGRX, 0),
            0)
            << tjGetErrorStr2(h);
        tjDestroy(h);
        EXPECT_NEAR(back[back.size() - 4], 200, 40);  // the last pixel's blue: nothing cut short
    }
    EXPECT_EQ(encoder.encode(nullptr, 4, 4, 16, 0.5).error().message,
              "cannot encode an empty or malformed image");
}

}  // namespace
}  // namespace taluvar
