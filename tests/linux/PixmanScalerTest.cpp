#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "backends/linux/PixmanScaler.h"
#include "client/runtime/BandWorkers.h"

namespace taluvar::linux_backend {
namespace {

struct Image {
    int64_t width, height, bytesPerRow;
    std::vector<uint32_t> words;  // BGRX as little-endian words, rows padded to bytesPerRow
    Image(int64_t w, int64_t h, uint32_t fill, int64_t padWords = 0)
        : width(w),
          height(h),
          bytesPerRow((w + padWords) * 4),
          words(static_cast<size_t>((w + padWords) * h), fill) {}
    uint32_t& at(int64_t x, int64_t y) { return words[static_cast<size_t>(y * (bytesPerRow / 4) + x)]; }
    [[nodiscard]] const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(words.data()); }
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(words.data()); }
};

PlatformStatus scale(const Image& from, Image& to) {
    PixmanScaler scaler;
    return scaler.scale(from.bytes(), from.width, from.height, from.bytesPerRow, to.bytes(), to.width,
                        to.height, to.bytesPerRow);
}

TEST(PixmanScaler, AScreenAtTheStreamsSizeKeepsFlatColoursExactAndComesOutOpaque) {
    Image screen(1920, 1080, 0x00FF0000);  // red, no alpha as the X server gives it
    Image frame(1024, 576, 0);
    ASSERT_TRUE(scale(screen, frame).ok());
    for (uint32_t px : frame.words) ASSERT_EQ(px, 0xFFFF0000u);
}

TEST(PixmanScaler, SamplesPixelCentres) {
    // 2 x 2 blocks of one colour each: halving lands midway inside each block,
    // so any shift of half a pixel would blend neighbouring blocks.
    Image from(64, 32, 0);
    for (int64_t y = 0; y < 32; ++y) {
        for (int64_t x = 0; x < 64; ++x)
            from.at(x, y) = static_cast<uint32_t>(((x / 2) * 7) << 8 | ((y / 2) * 13));
    }
    Image to(32, 16, 0);
    ASSERT_TRUE(scale(from, to).ok());
    for (int64_t y = 0; y < 16; ++y) {
        for (int64_t x = 0; x < 32; ++x)
            ASSERT_EQ(to.at(x, y), 0xFF000000u | static_cast<uint32_t>((x * 7) << 8 | (y * 13)))
                << x << "," << y;
    }
}

TEST(PixmanScaler, TheSameSizeIsACopyAndPaddedRowsAreHonoured) {
    Image from(50, 20, 0, /*padWords=*/3);
    for (int64_t y = 0; y < 20; ++y) {
        for (int64_t x = 0; x < 50; ++x) from.at(x, y) = static_cast<uint32_t>(x * 5 + y * 1000);
    }
    Image to(50, 20, 0, /*padWords=*/1);
    ASSERT_TRUE(scale(from, to).ok());
    for (int64_t y = 0; y < 20; ++y) {
        for (int64_t x = 0; x < 50; ++x) ASSERT_EQ(to.at(x, y), 0xFF000000u | from.at(x, y));
    }
}

TEST(PixmanScaler, APartOfAnImageNeverTakesColourFromAroundIt) {
    // Blue inside, red around: the part scaled up and down stays blue to its edges.
    Image screen(100, 80, 0x00FF0000);
    for (int64_t y = 20; y < 50; ++y) {
        for (int64_t x = 30; x < 70; ++x) screen.at(x, y) = 0x000000FF;
    }
    const uint8_t* part = screen.bytes() + 20 * screen.bytesPerRow + 30 * 4;
    for (auto [w, h] : {std::pair<int64_t, int64_t>{17, 11}, {90, 70}}) {
        Image to(w, h, 0);
        PixmanScaler scaler;
        ASSERT_TRUE(scaler.scale(part, 40, 30, screen.bytesPerRow, to.bytes(), w, h, to.bytesPerRow).ok());
        for (uint32_t px : to.words) ASSERT_EQ(px, 0xFF0000FFu) << w << "x" << h;
    }
}

// Symptom guarded: bands of rows scaled side by side must meet without a
// seam, a shifted row or a row left unwritten.
TEST(PixmanScaler, BandsScaledSideBySideComeOutExactlyAsTheWhole) {
    auto bands = std::make_shared<BandWorkers>(4);
    struct Case {
        int64_t fromW, fromH, toW, toH;
    };
    for (Case c : {Case{1920, 1080, 1024, 576}, Case{1366, 768, 1024, 575}, Case{300, 997, 77, 401},
                   Case{100, 100, 250, 250}, Case{64, 64, 64, 64}}) {
        Image from(c.fromW, c.fromH, 0, /*padWords=*/3);
        for (int64_t y = 0; y < c.fromH; ++y) {
            for (int64_t x = 0; x < c.fromW; ++x)
                from.at(x, y) = static_cast<uint32_t>((x * 2654435761u) ^ (y * 40503u));
        }
        Image whole(c.toW, c.toH, 0x12345678), banded(c.toW, c.toH, 0x12345678);
        ASSERT_TRUE(scale(from, whole).ok());
        PixmanScaler scaler(bands);
        ASSERT_TRUE(scaler
                        .scale(from.bytes(), from.width, from.height, from.bytesPerRow, banded.bytes(),
                               banded.width, banded.height, banded.bytesPerRow)
                        .ok());
        EXPECT_TRUE(banded.words == whole.words)
            << c.fromW << "x" << c.fromH << " to " << c.toW << "x" << c.toH;
    }
}

TEST(PixmanScaler, RefusesWhatItCannotRead) {
    Image from(10, 10, 0), to(5, 5, 0);
    PixmanScaler s;
    const std::string why = "cannot scale an empty or malformed image";
    EXPECT_EQ(s.scale(nullptr, 10, 10, 40, to.bytes(), 5, 5, 20).error().message, why);
    EXPECT_EQ(s.scale(from.bytes(), 0, 10, 40, to.bytes(), 5, 5, 20).error().message, why);
    EXPECT_EQ(s.scale(from.bytes(), 10, 10, 39, to.bytes(), 5, 5, 20).error().message, why);  // short rows
    EXPECT_EQ(s.scale(from.bytes(), 9, 10, 38, to.bytes(), 5, 5, 20).error().message, why);   // part pixels
    EXPECT_EQ(s.scale(from.bytes() + 1, 9, 10, 40, to.bytes(), 5, 5, 20).error().message, why);
    EXPECT_EQ(s.scale(from.bytes(), 10, 10, 40, to.bytes(), 5, 0, 20).error().message, why);
    EXPECT_EQ(s.scale(from.bytes(), 40000, 1, 160000, to.bytes(), 5, 5, 20).error().message, why);
}

}  // namespace
}  // namespace taluvar::linux_backend
