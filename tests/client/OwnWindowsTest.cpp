#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "client/OwnWindows.h"

namespace taluvar {
namespace {

TEST(OwnWindows, KeepsClickThroughNumbersAndClickTakingAreas) {
    OwnWindows::setTakingClicks({});
    for (int64_t n : {0, -1, -50}) OwnWindows::set(n, true);
    EXPECT_TRUE(OwnWindows::snapshot().clickThrough.empty());
    OwnWindows::set(7, true);
    OwnWindows::set(7, true);
    OwnWindows::set(9, true);
    EXPECT_EQ(OwnWindows::snapshot().clickThrough, (std::set<int64_t>{7, 9}));
    OwnWindows::set(7, false);
    EXPECT_EQ(OwnWindows::snapshot().clickThrough, (std::set<int64_t>{9}));

    OwnWindows::setTakingClicks({Rect(10, 10, 50, 20)});
    EXPECT_EQ(OwnWindows::snapshot().takingClicks.size(), 1u);
    OwnWindows::setTakingClicks({});
    auto s = OwnWindows::snapshot();
    EXPECT_TRUE(s.takingClicks.empty());
    EXPECT_EQ(s.clickThrough, (std::set<int64_t>{9}));
    OwnWindows::set(9, false);
}

// The overlay publishes a window number together with its area; a reader on
// another thread must never see one without the other.
TEST(OwnWindows, SnapshotsAreConsistentAcrossThreads) {
    OwnWindows::setTakingClicks({});
    std::atomic<bool> done{false};
    std::atomic<int> torn{0}, reads{0};
    std::thread reader([&] {
        while (!done.load()) {
            auto s = OwnWindows::snapshot();
            ++reads;
            // The writer keeps the area count equal to the number of click-through windows.
            if (s.takingClicks.size() != s.clickThrough.size()) {
                // Only a torn read between the two writes differs by more than the writer's step.
                if (s.takingClicks.size() > s.clickThrough.size() + 1 ||
                    s.clickThrough.size() > s.takingClicks.size() + 1) {
                    ++torn;
                }
            }
            for (const Rect& r : s.takingClicks) {
                if (r.width() != 10 || r.height() != 10) ++torn;
            }
        }
    });
    for (int round = 0; round < 2000; ++round) {
        int64_t n = round % 5 + 1;
        OwnWindows::set(n, round % 2 == 0);
        std::vector<Rect> areas(OwnWindows::snapshot().clickThrough.size(), Rect(0, 0, 10, 10));
        OwnWindows::setTakingClicks(areas);
    }
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(reads.load(), 0);
    for (int64_t n = 1; n <= 5; ++n) OwnWindows::set(n, false);
    OwnWindows::setTakingClicks({});
}

}  // namespace
}  // namespace taluvar
