#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "client/capture/FrameMask.h"

namespace taluvar {
namespace {

using PixelRect = FrameMask::PixelRect;

struct Step {
    PixelRect rect;
    bool show;
};

// The steps painted pixel by pixel, as the capturer once masked its frames.
std::vector<char> painted(bool shownAtFirst, const std::vector<Step>& steps, int64_t w, int64_t h) {
    std::vector<char> shown(static_cast<size_t>(w * h), shownAtFirst ? 1 : 0);
    for (const Step& s : steps) {
        for (int64_t y = std::max<int64_t>(s.rect[1], 0); y < std::min(s.rect[1] + s.rect[3], h); ++y) {
            for (int64_t x = std::max<int64_t>(s.rect[0], 0); x < std::min(s.rect[0] + s.rect[2], w); ++x)
                shown[static_cast<size_t>(y * w + x)] = s.show ? 1 : 0;
        }
    }
    return shown;
}

// Each hidden pixel once, and nothing else.
void expectSame(bool shownAtFirst, const std::vector<Step>& steps, int64_t w, int64_t h) {
    FrameMask mask(shownAtFirst);
    for (const Step& s : steps) s.show ? mask.show(s.rect) : mask.hide(s.rect);
    std::vector<char> covered(static_cast<size_t>(w * h), 0);
    for (const PixelRect& r : mask.hidden(w, h)) {
        ASSERT_GE(r[0], 0);
        ASSERT_GE(r[1], 0);
        ASSERT_GT(r[2], 0);
        ASSERT_GT(r[3], 0);
        ASSERT_LE(r[0] + r[2], w);
        ASSERT_LE(r[1] + r[3], h);
        for (int64_t y = r[1]; y < r[1] + r[3]; ++y) {
            for (int64_t x = r[0]; x < r[0] + r[2]; ++x) {
                ASSERT_EQ(covered[static_cast<size_t>(y * w + x)], 0) << "overlap at " << x << "," << y;
                covered[static_cast<size_t>(y * w + x)] = 1;
            }
        }
    }
    auto want = painted(shownAtFirst, steps, w, h);
    for (size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(covered[i], want[i] ? 0 : 1) << "pixel " << i % w << "," << i / w;
    }
}

TEST(FrameMask, HidesWhatThePaintedStepsLeaveHidden) {
    // Our windows on a display capture; a target behind a cover with a second
    // target in front of that cover; rectangles reaching out of the frame.
    expectSame(true, {{{10, 10, 30, 20}, false}, {{30, 20, 30, 30}, false}}, 80, 60);
    expectSame(false, {{{5, 5, 50, 40}, true}, {{40, 10, 30, 20}, false}, {{45, 15, 20, 30}, true}}, 80, 60);
    expectSame(true, {{{-10, -10, 30, 30}, false}, {{70, 50, 40, 40}, false}}, 80, 60);
    expectSame(false, {}, 80, 60);
    expectSame(true, {{{0, 0, 0, 10}, false}}, 80, 60);
    EXPECT_TRUE(FrameMask(true).hidden(80, 60).empty());
    EXPECT_EQ(FrameMask(false).hidden(80, 60), (std::vector<PixelRect>{{0, 0, 80, 60}}));
    EXPECT_TRUE(FrameMask(false).hidden(0, 60).empty());
}

TEST(FrameMask, AgreesWithPaintingOnManyWindowStacks) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int64_t> pos(-10, 70), size(0, 40);
    for (int round = 0; round < 200; ++round) {
        std::vector<Step> steps;
        int n = static_cast<int>(random() % 12);
        for (int i = 0; i < n; ++i)
            steps.push_back({{pos(random), pos(random), size(random), size(random)}, random() % 2 == 0});
        expectSame(random() % 2 == 0, steps, 64, 48);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace taluvar
