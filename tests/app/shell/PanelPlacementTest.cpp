#include "app/shell/PanelPlacement.h"

#include <gtest/gtest.h>

namespace taluvar {
namespace {

// A 1440 x 900 screen whose free area starts under a 24-point bar at the top.
const Rect screen(0, 0, 1440, 900);
const Rect topIcon(900, 0, 22, 10);  // its bottom edge 10 points from the top

void expectFrame(const Rect& frame, double x, double y, double height) {
    EXPECT_DOUBLE_EQ(frame.origin.x, x);
    EXPECT_DOUBLE_EQ(frame.origin.y, y);
    EXPECT_DOUBLE_EQ(frame.size.width, PanelPlacement::width);
    EXPECT_DOUBLE_EQ(frame.size.height, height);
}

TEST(PanelPlacement, AShortPopoverOpensAtTheMinimumHeightUnderTheIcon) {
    PanelPlacement p;
    p.open(screen, topIcon);
    EXPECT_DOUBLE_EQ(p.pinnedY(), 16);
    Rect frame = p.layout(120, true, 0);
    // Centred under the icon: 911 - 180.
    expectFrame(frame, 731, 16, 180);
    EXPECT_DOUBLE_EQ(p.lastMeasuredHeight(), 180);
}

TEST(PanelPlacement, ATallPopoverIsLimitedTo12PointsAboveTheBottom) {
    PanelPlacement p;
    p.open(screen, topIcon);
    EXPECT_DOUBLE_EQ(p.pinnedY(), 16);
    EXPECT_DOUBLE_EQ(p.maxHeight(), 872);
    expectFrame(p.layout(2000, true, 0), 731, 16, 872);
}

TEST(PanelPlacement, ASmallFirstMeasurementUsesTheLastHeight) {
    PanelPlacement p;
    EXPECT_DOUBLE_EQ(p.openingHeight(100), 340);
    EXPECT_DOUBLE_EQ(p.openingHeight(101), 101);
    p.open(screen, topIcon);
    (void)p.layout(420, true, 0);
    EXPECT_DOUBLE_EQ(p.openingHeight(0), 420);
}

TEST(PanelPlacement, ThePanelStaysEightPointsInsideTheFreeAreaOnBothSides) {
    PanelPlacement p;
    p.open(screen, Rect(1430, 0, 10, 10));
    EXPECT_DOUBLE_EQ(p.layout(300, true, 0).maxX(), 1440 - 8);
    p.open(screen, Rect(0, 0, 10, 10));
    EXPECT_DOUBLE_EQ(p.layout(300, true, 0).minX(), 8);
}

TEST(PanelPlacement, WithoutAnIconThePanelGoesToTheTopRight) {
    PanelPlacement p;
    p.open(screen, std::nullopt);
    EXPECT_DOUBLE_EQ(p.pinnedY(), 6);
    expectFrame(p.layout(300, true, 0), 1440 - 12 - 360, 6, 300);
}

TEST(PanelPlacement, ARelayoutKeepsTheXTheUserSees) {
    PanelPlacement p;
    p.open(screen, topIcon);
    Rect frame = p.layout(400, false, 777);
    EXPECT_DOUBLE_EQ(frame.origin.x, 777);
}

TEST(PanelPlacement, OnAShortScreenThePanelIs160HighAndReachesAboveThePinnedEdge) {
    // 200 points free: the limit is 300 and the room under the pinned top 176.
    PanelPlacement p;
    p.open(Rect(0, 0, 1440, 200), Rect(1300, 0, 22, 10));
    EXPECT_DOUBLE_EQ(p.maxHeight(), 300);
    expectFrame(p.layout(600, true, 0), 1072, 16, 176);
    // Only 150 points under the pinned top: 160 high, ending 8 points above the bottom.
    p.open(Rect(0, 0, 1440, 174), Rect(1300, 0, 22, 10));
    expectFrame(p.layout(600, true, 0), 1072, 174 - 8 - 160, 160);
}

TEST(PanelPlacement, ATrayAtTheBottomOpensThePanelAboveTheIcon) {
    // The free area ends where a 24-point panel at the bottom begins.
    Rect area(0, 0, 1440, 876);
    Rect icon(1300, 878, 22, 22);
    PanelPlacement p;
    p.open(area, icon);
    EXPECT_TRUE(p.opensUpward());
    EXPECT_DOUBLE_EQ(p.pinnedY(), 872);
    EXPECT_DOUBLE_EQ(p.maxHeight(), 860);
    expectFrame(p.layout(300, true, 0), 1072, 572, 300);
    expectFrame(p.layout(5000, true, 0), 1072, 12, 860);
}

TEST(PanelPlacement, FramesDifferOnlyByMoreThanHalfAPoint) {
    Rect a(10, 20, 360, 300);
    EXPECT_FALSE(PanelPlacement::differs(a, Rect(10.5, 19.5, 360, 300.5)));
    EXPECT_TRUE(PanelPlacement::differs(a, Rect(10, 20, 360, 301)));
    EXPECT_TRUE(PanelPlacement::differs(a, Rect(9.4, 20, 360, 300)));
}

}  // namespace
}  // namespace taluvar
