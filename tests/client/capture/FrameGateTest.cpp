#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "client/capture/FrameGate.h"
#include "client/runtime/BandWorkers.h"

namespace taluvar {
namespace {

using Rect4 = std::array<int64_t, 4>;

struct Image {
    int64_t width, height, bytesPerRow;
    std::vector<uint8_t> bytes;
    Image(int64_t w, int64_t h, uint8_t grey, int64_t pad = 0)
        : width(w), height(h), bytesPerRow(w * 4 + pad), bytes(static_cast<size_t>(bytesPerRow * h), grey) {}
    void set(int64_t x, int64_t y, uint8_t b, uint8_t g, uint8_t r) {
        uint8_t* p = &bytes[static_cast<size_t>(y * bytesPerRow + x * 4)];
        p[0] = b, p[1] = g, p[2] = r;
    }
    [[nodiscard]] std::vector<uint8_t> grid() const {
        return FrameGate::grid(bytes.data(), width, height, bytesPerRow);
    }
};

// The pixel the gate samples for a cell, from its column and row bands.
int64_t sampleX(int64_t width, int64_t c) {
    return std::min((width * c + width / 2) / 256, width - 1);
}
int64_t sampleY(int64_t height, int64_t r) {
    return std::min((height * r + height / 2) / 160, height - 1);
}

TEST(FrameGate, AGridSampledInBandsIsTheGridSampledWhole) {
    BandWorkers workers(3);
    for (auto [w, h] : {std::pair<int64_t, int64_t>{1920, 1080}, {300, 161}, {7, 3}}) {
        Image image(w, h, 0, 8);
        for (int64_t y = 0; y < h; ++y) {
            for (int64_t x = 0; x < w; ++x)
                image.set(x, y, static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(y * 13),
                          static_cast<uint8_t>(x ^ y));
        }
        EXPECT_EQ(FrameGate::grid(image.bytes.data(), w, h, image.bytesPerRow, &workers), image.grid())
            << w << "x" << h;
    }
}

TEST(FrameGate, SamplesTheMiddleOfEachBandWithIntegerLuminance) {
    EXPECT_EQ(sampleX(1024, 0), 2);
    EXPECT_EQ(sampleX(1024, 1), 6);
    EXPECT_EQ(sampleX(1024, 255), 1022);
    const int64_t rowsWanted[] = {2, 6, 10, 14, 18, 22, 27};
    for (int64_t r = 0; r < 7; ++r) EXPECT_EQ(sampleY(665, r), rowsWanted[r]);
    EXPECT_EQ(sampleY(665, 159), 662);

    Image img(1024, 665, 0, /*pad=*/32);
    img.set(6, 27, 255, 255, 255);  // column 1, row 6: white
    img.set(7, 27, 255, 255, 255);  // not a sampled pixel
    img.set(1022, 662, 0, 0, 255);  // last cell: pure red
    img.set(2, 2, 10, 20, 30);
    auto g = img.grid();
    ASSERT_EQ(g.size(), 40960u);
    EXPECT_EQ(g[6 * 256 + 1], 255);
    EXPECT_EQ(g[6 * 256 + 2], 0);
    EXPECT_EQ(g[159 * 256 + 255], (77 * 255) >> 8);
    EXPECT_EQ(g[0], (29 * 10 + 150 * 20 + 77 * 30) >> 8);
}

TEST(FrameGate, ReportsTheBoundingBoxOfChangedCells) {
    struct Case {
        const char* what;
        std::vector<std::pair<int64_t, int64_t>> cells;  // (column, row) changed
        int delta;
        std::optional<Rect4> want;
    };
    const Case cases[] = {
        {"nothing", {}, 0, std::nullopt},
        {"one cell", {{10, 5}}, 100, Rect4{40, 20, 4, 4}},
        {"opposite corners", {{0, 0}, {255, 159}}, 100, Rect4{0, 0, 1024, 665}},
        {"at threshold", {{10, 5}}, 6, std::nullopt},
        {"above threshold", {{10, 5}}, 7, Rect4{40, 20, 4, 4}},
        {"darker counts too", {{100, 80}}, -50, Rect4{400, 332, 4, 4}},
    };
    for (const auto& c : cases) {
        Image before(1024, 665, 100);
        Image after = before;
        for (auto [col, row] : c.cells) {
            auto v = static_cast<uint8_t>(100 + c.delta);
            after.set(sampleX(1024, col), sampleY(665, row), v, v, v);
        }
        FrameGate gate(6);
        EXPECT_EQ(gate.feed(before.grid(), 1024, 665), (Rect4{0, 0, 1024, 665})) << c.what;
        EXPECT_EQ(gate.feed(after.grid(), 1024, 665), c.want) << c.what;
    }
}

TEST(FrameGate, FirstFrameAndResetCountAsWhollyChanged) {
    Image img(1024, 665, 50);
    FrameGate gate(6);
    EXPECT_FALSE(gate.last().has_value());
    EXPECT_EQ(gate.feed(img.grid(), 1024, 665), (Rect4{0, 0, 1024, 665}));
    EXPECT_EQ(gate.feed(img.grid(), 1024, 665), std::nullopt);
    ASSERT_TRUE(gate.last().has_value());
    gate.reset();
    EXPECT_EQ(gate.feed(img.grid(), 1024, 665), (Rect4{0, 0, 1024, 665}));
}

TEST(FrameGate, SmallFramesAndMalformedInput) {
    // 100 pixels wide: columns share pixels, rectangles still use width / 256.
    Image small(100, 50, 0);
    Image changed = small;
    changed.set(sampleX(100, 200), sampleY(50, 100), 200, 200, 200);
    FrameGate gate(6);
    (void)gate.feed(small.grid(), 100, 50);
    auto r = gate.feed(changed.grid(), 100, 50);
    // Columns 200-201 and rows 99-101 share the changed pixel; with under a
    // pixel per column the width truncates to 0.
    EXPECT_EQ(r, (Rect4{78, 30, 0, 1}));

    EXPECT_TRUE(FrameGate::grid(small.bytes.data(), 0, 50, 400).empty());
    EXPECT_TRUE(FrameGate::grid(small.bytes.data(), 100, 50, 399).empty());
    EXPECT_TRUE(FrameGate::grid(nullptr, 100, 50, 400).empty());
    // An empty grid never compares equal to a real one.
    EXPECT_EQ(gate.feed({}, 100, 50), (Rect4{0, 0, 100, 50}));
    EXPECT_EQ(gate.feed(small.grid(), 100, 50), (Rect4{0, 0, 100, 50}));
}

// Hiding cells must give the grid of the frame with those rectangles painted
// black, or the gate would compare something other than what is sent.
TEST(FrameGate, HiddenCellsAreTheGridOfTheFramePaintedBlack) {
    const std::vector<std::vector<Rect4>> masks = {
        {},
        {{100, 50, 200, 100}},
        {{0, 0, 3, 3}, {1020, 660, 4, 5}},                     // corners, a sample or two each
        {{0, 0, 1024, 665}},                                   // all of it
        {{-40, -40, 60, 60}, {1000, 600, 100, 100}},           // reaching out of the frame
        {{300, 300, 1, 1}, {302, 300, 1, 1}, {7, 0, 1, 665}},  // between samples
    };
    for (const auto& rects : masks) {
        Image frame(1024, 665, 0);
        for (int64_t y = 0; y < 665; ++y) {
            for (int64_t x = 0; x < 1024; ++x) frame.set(x, y, uint8_t(x), uint8_t(y), uint8_t(x + y) | 1);
        }
        auto hidden = frame.grid();
        FrameGate::hide(hidden, rects, 1024, 665);
        Image painted = frame;
        for (const auto& r : rects) {
            for (int64_t y = std::max<int64_t>(r[1], 0); y < std::min<int64_t>(r[1] + r[3], 665); ++y) {
                for (int64_t x = std::max<int64_t>(r[0], 0); x < std::min<int64_t>(r[0] + r[2], 1024); ++x)
                    painted.set(x, y, 0, 0, 0);
            }
        }
        EXPECT_EQ(hidden, painted.grid()) << rects.size() << " rectangles";
    }
    std::vector<uint8_t> empty;
    FrameGate::hide(empty, {{0, 0, 10, 10}}, 1024, 665);
    EXPECT_TRUE(empty.empty());
}

TEST(FrameGate, CompareLeavesTheLastGridUntilKept) {
    Image a(1024, 665, 50), b(1024, 665, 150);
    FrameGate gate(6);
    gate.keep(a.grid());
    EXPECT_EQ(gate.compare(b.grid(), 1024, 665), (Rect4{0, 0, 1024, 665}));
    EXPECT_EQ(gate.compare(a.grid(), 1024, 665), std::nullopt);
    gate.keep(b.grid());
    EXPECT_EQ(gate.compare(b.grid(), 1024, 665), std::nullopt);
}

}  // namespace
}  // namespace taluvar
