#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "client/platform/OwnWindows.h"

namespace taluvar {
namespace {

TEST(OwnWindows, KeepsClickThroughNumbersAndClickTakingAreas) {
    OwnWindows own;
    for (int64_t n : {0, -1, -50}) own.set(n, true);
    EXPECT_TRUE(own.snapshot().clickThrough.empty());
    own.set(7, true);
    own.set(7, true);
    own.set(9, true);
    EXPECT_EQ(own.snapshot().clickThrough, (std::set<int64_t>{7, 9}));
    own.set(7, false);
    EXPECT_EQ(own.snapshot().clickThrough, (std::set<int64_t>{9}));

    own.setTakingClicks({Rect(10, 10, 50, 20)});
    EXPECT_EQ(own.snapshot().takingClicks.size(), 1u);
    own.setTakingClicks({});
    auto s = own.snapshot();
    EXPECT_TRUE(s.takingClicks.empty());
    EXPECT_EQ(s.clickThrough, (std::set<int64_t>{9}));
}

TEST(OwnWindows, KeepsOverlayWindowsAndTheAreasTheyDrawIn) {
    OwnWindows own;
    for (int64_t n : {0, -3}) own.setOverlay(n, true);
    EXPECT_TRUE(own.snapshot().overlays.empty());
    own.setOverlay(11, true);
    own.setOverlay(12, true);
    own.setDrawn({Rect(1, 2, 3, 4)});
    auto s = own.snapshot();
    EXPECT_EQ(s.overlays, (std::set<int64_t>{11, 12}));
    EXPECT_EQ(s.drawn, (std::vector<Rect>{Rect(1, 2, 3, 4)}));
    // Being an overlay is apart from being click-through.
    EXPECT_EQ(s.clickThrough.count(11), 0u);
    own.setOverlay(11, false);
    own.setOverlay(12, false);
    own.setDrawn({});
    EXPECT_TRUE(own.snapshot().overlays.empty());
    EXPECT_TRUE(own.snapshot().drawn.empty());
}

// The overlay writes on one thread while the executor reads on another: every
// snapshot must be a whole copy (no torn set or list), and the two writes'
// results may only ever differ by the one step between them.
TEST(OwnWindows, SnapshotsAreConsistentAcrossThreads) {
    OwnWindows own;
    std::atomic<bool> readerDone{false};
    int torn = 0;
    std::thread reader([&] {
        for (int i = 0; i < 20000; ++i) {
            auto s = own.snapshot();
            size_t windows = s.clickThrough.size(), areas = s.takingClicks.size();
            if (windows > areas + 1 || areas > windows + 1) ++torn;
            for (const Rect& r : s.takingClicks) {
                if (r.width() != 10 || r.height() != 10) ++torn;
            }
            for (int64_t n : s.clickThrough) {
                if (n < 1 || n > 5) ++torn;
            }
        }
        readerDone = true;
    });
    for (int round = 0; !readerDone.load(); ++round) {
        own.set(round % 5 + 1, round % 2 == 0);
        own.setTakingClicks(std::vector<Rect>(own.snapshot().clickThrough.size(), Rect(0, 0, 10, 10)));
    }
    reader.join();
    EXPECT_EQ(torn, 0);
}

}  // namespace
}  // namespace taluvar
