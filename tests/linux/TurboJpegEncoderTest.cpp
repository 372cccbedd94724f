#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdint>
#include <span>
#include <vector>

#include "backends/linux/JpegStrips.h"
#include "backends/linux/TurboJpegEncoder.h"
#include "client/runtime/BandWorkers.h"
#include "support/DecodedJpeg.h"

namespace taluvar::linux_backend {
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

// Something like a screen: flat panels, a gradient and fine lines of text.
std::vector<uint8_t> screenLike(int width, int height, int bytesPerRow) {
    std::vector<uint8_t> bgrx(static_cast<size_t>(bytesPerRow) * height, 0xEE);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* px = bgrx.data() + static_cast<size_t>(y) * bytesPerRow + x * 4;
            bool text = (y % 18) > 4 && (y % 18) < 13 && ((x * 7 + y * 3) % 11) < 6 && (x / 40) % 3 != 0;
            px[0] = text ? 30 : static_cast<uint8_t>(x * 255 / width);
            px[1] = text ? 30 : static_cast<uint8_t>(y * 255 / height);
            px[2] = text ? 40 : static_cast<uint8_t>(((x / 64 + y / 64) % 2) * 120 + 60);
        }
    }
    return bgrx;
}

test::DecodedJpeg decode(const std::vector<uint8_t>& jpeg) {
    return test::DecodedJpeg::of(jpeg).value_or(test::DecodedJpeg{});
}

bool hasRestartInterval(const std::vector<uint8_t>& jpeg) {
    for (size_t i = 2; i + 4 <= jpeg.size();) {
        if (jpeg[i] != 0xFF) return false;
        if (jpeg[i + 1] == 0xDD) return true;
        if (jpeg[i + 1] == 0xDA) return false;
        i += 2 + (static_cast<size_t>(jpeg[i + 2]) << 8 | jpeg[i + 3]);
    }
    return false;
}

// Symptom guarded: an image encoded as strips side by side must decode to
// exactly what the same image encoded whole decodes to, whatever its size:
// no seam, no strip shifted, dropped or repeated.
TEST(TurboJpegEncoder, StripsEncodedSideBySideDecodeExactlyAsTheWholeImage) {
    auto bands = std::make_shared<BandWorkers>(4);
    TurboJpegEncoder striped(bands);
    TurboJpegEncoder whole;
    struct Size {
        int width, height, padBytes;
        bool split;  // tall enough for strips of at least four MCU rows
    };
    for (Size size : {Size{1024, 576, 0, true}, Size{1023, 577, 12, true}, Size{17, 300, 4, true},
                      Size{1024, 130, 0, true}, Size{640, 63, 0, false}, Size{1, 1, 0, false}}) {
        const int bpr = size.width * 4 + size.padBytes;
        auto image = screenLike(size.width, size.height, bpr);
        for (double quality : {0.55, 0.9}) {
            auto a = striped.encode(image.data(), size.width, size.height, bpr, quality);
            auto b = whole.encode(image.data(), size.width, size.height, bpr, quality);
            ASSERT_TRUE(a.ok() && b.ok());
            EXPECT_EQ(hasRestartInterval(a.value()), size.split) << size.width << "x" << size.height;
            test::DecodedJpeg da = decode(a.value()), db = decode(b.value());
            ASSERT_EQ(da.width, size.width);
            ASSERT_EQ(da.height, size.height);
            ASSERT_FALSE(da.bgrx.empty()) << "the joined JPEG does not decode";
            EXPECT_TRUE(da.bgrx == db.bgrx) << size.width << "x" << size.height << " at " << quality;
        }
    }
}

std::vector<uint8_t> encodeWith(int width, int height, int quality, int flags = TJFLAG_FASTDCT) {
    auto image = screenLike(width, height, width * 4);
    tjhandle h = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(h, image.data(), width, width * 4, height, TJPF_BGRX, &out, &size, TJSAMP_420, quality,
                flags);
    std::vector<uint8_t> jpeg(out, out + size);
    tjFree(out);
    tjDestroy(h);
    return jpeg;
}

// Strips that were not encoded alike cannot share one header: joining them
// would decode to the wrong colours, so nothing is joined.
TEST(JpegStrips, RefusesStripsThatWereNotEncodedAlike) {
    const auto a = encodeWith(64, 32, 55);
    const auto sameTables = encodeWith(64, 16, 55);
    const auto otherQuality = encodeWith(64, 16, 80);
    const auto otherWidth = encodeWith(48, 16, 55);
    const auto progressive = encodeWith(64, 16, 55, TJFLAG_FASTDCT | TJFLAG_PROGRESSIVE);
    using Strips = std::vector<std::span<const uint8_t>>;
    auto joined = JpegStrips::join(Strips{a, sameTables}, 48, 8);
    ASSERT_TRUE(joined);
    test::DecodedJpeg d = decode(*joined);
    EXPECT_EQ(d.width, 64);
    EXPECT_EQ(d.height, 48);
    EXPECT_FALSE(d.bgrx.empty());
    EXPECT_FALSE(JpegStrips::join(Strips{a, otherQuality}, 48, 8));
    EXPECT_FALSE(JpegStrips::join(Strips{a, otherWidth}, 48, 8));
    EXPECT_FALSE(JpegStrips::join(Strips{a, progressive}, 48, 8));
    // A strip that already has restart intervals, and one cut short.
    EXPECT_FALSE(JpegStrips::join(Strips{*joined, sameTables}, 64, 8));
    EXPECT_FALSE(JpegStrips::join(
        Strips{a, std::span<const uint8_t>(sameTables).first(sameTables.size() - 1)}, 48, 8));
    EXPECT_FALSE(JpegStrips::join(Strips{}, 48, 8));
}

}  // namespace
}  // namespace taluvar::linux_backend
