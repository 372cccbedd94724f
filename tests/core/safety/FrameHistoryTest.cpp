#include "core/safety/FrameHistory.h"

#include <gtest/gtest.h>

using taluvar::FrameHistory;
using Rect = std::optional<std::vector<int64_t>>;
using Point = std::optional<FrameHistory::PixelPoint>;

namespace {

constexpr int64_t kRadius = 48;

FrameHistory withFrame7() {
    FrameHistory h(1500, 64);
    h.record(7, 10.0, std::vector<int64_t>{0, 0, 1, 1});
    return h;
}

}  // namespace

TEST(FrameHistory, FreshFramesAreNeverStale) {
    FrameHistory h = withFrame7();
    h.record(8, 10.2);  // no changed area: anything may have changed
    EXPECT_FALSE(h.isStale(7, 11.0, Point{{5, 5}}, kRadius));
    EXPECT_FALSE(h.isStale(7, 11.5, Point{{5, 5}}, kRadius));  // exactly the stale age
    EXPECT_FALSE(h.isStale(7, 11.5, std::nullopt, kRadius));
    EXPECT_TRUE(h.isStale(7, 11.501, std::nullopt, kRadius));
}

TEST(FrameHistory, OldFrameWithoutLaterFramesIsNotStale) {
    FrameHistory h = withFrame7();
    EXPECT_FALSE(h.isStale(7, 12.0, Point{{0, 0}}, kRadius));
    EXPECT_FALSE(h.isStale(7, 12.0, std::nullopt, kRadius));
}

TEST(FrameHistory, LaterChangesNearThePoint) {
    struct Case {
        const char* name;
        Rect changed;
        Point point;
        bool stale;
    };
    const std::vector<Case> cases{
        {"far from the change", std::vector<int64_t>{0, 0, 10, 10}, Point{{100, 100}}, false},
        {"box edge touches the change", std::vector<int64_t>{0, 0, 10, 10}, Point{{58, 58}}, true},
        {"one pixel beyond", std::vector<int64_t>{0, 0, 10, 10}, Point{{59, 59}}, false},
        {"touching in x only", std::vector<int64_t>{0, 0, 10, 10}, Point{{58, 59}}, false},
        {"point before the change", std::vector<int64_t>{200, 300, 10, 10}, Point{{152, 252}}, true},
        {"point before, out of reach", std::vector<int64_t>{200, 300, 10, 10}, Point{{151, 252}}, false},
        {"no changed area", std::nullopt, Point{{5000, 5000}}, true},
        {"three numbers", std::vector<int64_t>{1, 2, 3}, Point{{5000, 5000}}, true},
        {"five numbers", std::vector<int64_t>{1, 2, 3, 4, 5}, Point{{5000, 5000}}, true},
        {"nothing changed", std::vector<int64_t>{}, Point{{0, 0}}, false},
        {"no point, nothing changed", std::vector<int64_t>{}, std::nullopt, true},
        {"no point, far change", std::vector<int64_t>{900, 900, 1, 1}, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameHistory h = withFrame7();
        h.record(8, 10.5, c.changed);
        EXPECT_EQ(h.isStale(7, 12.0, c.point, kRadius), c.stale);
    }
}

TEST(FrameHistory, LaterMeansAHigherSequenceNumberAnywhereInTheHistory) {
    FrameHistory h(1500, 64);
    h.record(9, 9.0, std::vector<int64_t>{50, 50, 4, 4});  // recorded earlier, but a later frame
    h.record(7, 10.0, std::vector<int64_t>{});
    h.record(6, 10.1);  // an earlier frame never counts, even without an area
    EXPECT_TRUE(h.isStale(7, 12.0, Point{{60, 60}}, kRadius));
    EXPECT_FALSE(h.isStale(7, 12.0, Point{{500, 500}}, kRadius));
    // The first change that meets the point decides; an empty list in between is skipped.
    h.record(10, 10.2, std::vector<int64_t>{});
    h.record(11, 10.3, std::vector<int64_t>{480, 480, 5, 5});
    EXPECT_TRUE(h.isStale(7, 12.0, Point{{500, 500}}, kRadius));
}

TEST(FrameHistory, UnknownOrMissingFramesAreNeverStale) {
    FrameHistory h = withFrame7();
    h.record(8, 10.5);
    EXPECT_FALSE(h.isStale(std::nullopt, 100.0, std::nullopt, kRadius));
    EXPECT_FALSE(h.isStale(42, 100.0, std::nullopt, kRadius));

    FrameHistory small(1500, 2);
    small.record(1, 0.0);
    small.record(2, 0.1);
    small.record(3, 0.2);
    EXPECT_FALSE(small.isStale(1, 100.0, std::nullopt, kRadius));  // dropped: fresh by design
    EXPECT_TRUE(small.isStale(2, 100.0, std::nullopt, kRadius));
}

TEST(FrameHistory, CapacityKeepsTheNewest) {
    FrameHistory h(1500, 64);
    EXPECT_FALSE(h.latest().has_value());
    for (uint32_t seq = 1; seq <= 65; ++seq) h.record(seq, seq * 0.1);
    ASSERT_EQ(h.entries().size(), 64u);
    EXPECT_EQ(h.entries().front().seq, 2u);
    ASSERT_TRUE(h.latest().has_value());
    EXPECT_EQ(h.latest()->seq, 65u);

    FrameHistory none(1500, 0);
    none.record(1, 0.0);
    EXPECT_TRUE(none.entries().empty());
    EXPECT_FALSE(none.latest().has_value());

    // Lowering the capacity trims at the next record.
    h.setCapacity(3);
    h.record(66, 7.0, std::vector<int64_t>{1, 2, 3, 4});
    ASSERT_EQ(h.entries().size(), 3u);
    EXPECT_EQ(h.entries().front().seq, 64u);
    EXPECT_EQ(h.entries().back(), (FrameHistory::Entry{66, 7.0, std::vector<int64_t>{1, 2, 3, 4}}));

    FrameHistory negative(1500, -5);
    EXPECT_EQ(negative.capacity(), 0);
}
