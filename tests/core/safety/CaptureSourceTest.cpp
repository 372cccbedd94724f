#include "core/safety/CaptureSource.h"

#include <gtest/gtest.h>

#include "core/commands/EventPlanner.h"
#include "core/safety/ProcessIdentity.h"

namespace taluvar {
namespace {

using C = Command;
using Mask = std::vector<std::array<int64_t, 4>>;

const DisplayGeometry kDisplay{3, 0, 0, 1440, 900, 2};
// Pixels are points on this mapping (plus the half-pixel centre).
const std::optional<Mapping> kMapping = Mapping(1440, 900, kDisplay);

// A target window at (100, 100, 400, 300), another application's window over
// its right part, and a second target window further right with a gap between.
const StackedWindow kOther{400, 150, 300, 100, false, "Mail"};
const StackedWindow kTarget{100, 100, 400, 300, true, "Notes"};
const StackedWindow kTarget2{600, 300, 200, 200, true, "Notes"};
const std::vector<StackedWindow> kStack{kOther, kTarget, kTarget2};

std::vector<OSEvent> planAll(std::initializer_list<Command> commands, HeldState& held) {
    std::vector<OSEvent> all;
    for (const Command& c : commands) {
        auto events = EventPlanner::plan(c, kMapping, held);
        all.insert(all.end(), events.begin(), events.end());
    }
    return all;
}

std::vector<OSEvent> planOne(const Command& c, HeldState& held) {
    return EventPlanner::plan(c, kMapping, held);
}

TEST(CaptureSourceTest, RawValues) {
    EXPECT_EQ(CaptureSource(CaptureSource::targetApp).rawValue(), "target-app");
    EXPECT_EQ(CaptureSource::fromRawValue("refuse"), CaptureSource::refuse);
    EXPECT_EQ(CaptureSource::fromRawValue("display"), CaptureSource::display);
    EXPECT_FALSE(CaptureSource::fromRawValue("targetApp").has_value());
}

TEST(CaptureSourceTest, Choose) {
    EXPECT_EQ(CaptureSource::choose(std::nullopt, true), CaptureSource::display);
    EXPECT_EQ(CaptureSource::choose(std::nullopt, false), CaptureSource::display);
    EXPECT_EQ(CaptureSource::choose("Notes", true), CaptureSource::targetApp);
    EXPECT_EQ(CaptureSource::choose("Notes", false), CaptureSource::refuse);
}

TEST(CaptureSourceTest, Capturable) {
    using W = CaptureSource::Window;
    EXPECT_FALSE(CaptureSource::capturable(42, {}));
    EXPECT_FALSE(CaptureSource::capturable(42, {W{42, false, 0}, W{42, true, 25}, W{7, true, 0}}));
    EXPECT_TRUE(CaptureSource::capturable(42, {W{42, false, 0}, W{42, true, 0}}));
}

TEST(CaptureSourceTest, CropRegion) {
    auto region = CaptureSource::cropRegion(
        {Rect(100, 50, 300, 200), Rect(500.5, 80.25, 100, 100), Rect(10, 10, 5, 400)}, kDisplay, 8);
    EXPECT_EQ(region, (DisplayGeometry{3, 92, 42, 517, 216, 2}));
    EXPECT_EQ(CaptureSource::cropRegion({Rect(0, 0, 8, 8)}, kDisplay, 8),
              (DisplayGeometry{3, 0, 0, 16, 16, 2}));
    EXPECT_FALSE(CaptureSource::cropRegion({Rect(0, 0, 7, 100)}, kDisplay, 8).has_value());
    EXPECT_FALSE(CaptureSource::cropRegion({}, kDisplay, 8).has_value());
    // Kept on the display: a window hanging past the bottom-right corner.
    EXPECT_EQ(CaptureSource::cropRegion({Rect(1400, 880, 200, 200)}, kDisplay, 4),
              (DisplayGeometry{3, 1396, 876, 44, 24, 2}));
    // Only a sliver left on the display is too small.
    EXPECT_FALSE(CaptureSource::cropRegion({Rect(1435, 100, 200, 200)}, kDisplay, 0).has_value());
}

TEST(CaptureSourceTest, MaskRects) {
    Mapping m(1024, 640, kDisplay);
    EXPECT_EQ(CaptureSource::maskRects({Rect(100, 50, 300, 200)}, m), (Mask{{71, 35, 214, 143}}));
    EXPECT_EQ(CaptureSource::maskRects({Rect(2000, 50, 300, 200), Rect(-500, 0, 100, 100)}, m), Mask{});
    auto edge = CaptureSource::maskRects({Rect(1400.3, 0, 300, 100)}, m);
    ASSERT_EQ(edge.size(), 1u);
    EXPECT_EQ(edge[0][0], 995);
    EXPECT_EQ(edge[0][0] + edge[0][2], 1024);
    // A display that is not at the origin.
    Mapping offset(720, 450, DisplayGeometry{4, 1440, -900, 1440, 900, 1});
    EXPECT_EQ(CaptureSource::maskRects({Rect(1440, -900, 1440, 900), Rect(0, 0, 10, 10)}, offset),
              (Mask{{0, 0, 720, 450}}));
}

TEST(CaptureSourceTest, OffTargetOfClicks) {
    HeldState held;
    EXPECT_FALSE(CaptureSource::offTarget(planOne(C::Click{150, 150}, held), kStack, {0, 0}).has_value());
    auto blocked = CaptureSource::offTarget(planOne(C::Click{450, 200}, held), kStack, {0, 0});
    ASSERT_TRUE(blocked.has_value());
    EXPECT_EQ(blocked->point, (Point{450.5, 200.5}));
    EXPECT_EQ(blocked->blocker, kOther);
    EXPECT_EQ(blocked->blocker->owner, "Mail");
    auto desktop = CaptureSource::offTarget(planOne(C::Click{1000, 800}, held), kStack, {0, 0});
    ASSERT_TRUE(desktop.has_value());
    EXPECT_EQ(desktop->point, (Point{1000.5, 800.5}));
    EXPECT_FALSE(desktop->blocker.has_value());
    // In the gap between the two target windows.
    auto gap = CaptureSource::offTarget(planOne(C::Click{550, 350}, held), kStack, {0, 0});
    ASSERT_TRUE(gap.has_value());
    EXPECT_FALSE(gap->blocker.has_value());
    // Exactly on the right edge of the first target window: outside it.
    HeldState none;
    std::vector<OSEvent> onEdge{OSEvent(OSEvent::Kind::mouseDown, 500, 120)};
    EXPECT_TRUE(CaptureSource::offTarget(onEdge, kStack, {0, 0}).has_value());
    EXPECT_FALSE(CaptureSource::offTarget({OSEvent(OSEvent::Kind::mouseDown, 499.9, 120)}, kStack, {0, 0}));
}

TEST(CaptureSourceTest, OffTargetPassesOverMovesKeysAndText) {
    HeldState held;
    auto events = planAll({C::Move{1000, 800}, C::Press{{"cmd", "a"}}, C::Type{"hello"}, C::Wait{5}}, held);
    EXPECT_FALSE(CaptureSource::offTarget(events, kStack, {1000, 800}).has_value());
    EXPECT_FALSE(CaptureSource::offTarget({}, kStack, {1000, 800}).has_value());
}

TEST(CaptureSourceTest, OffTargetCatchesADragAtItsEnd) {
    HeldState held;
    // The path crosses the other application's window; only the ends count.
    EXPECT_FALSE(CaptureSource::offTarget(planOne(C::Drag{150, 200, 650, 400}, held), kStack, {0, 0}));
    auto events = planOne(C::Drag{150, 200, 1000, 800}, held);
    auto hit = CaptureSource::offTarget(events, kStack, {0, 0});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->point, (Point{1000.5, 800.5}));
    EXPECT_EQ(events.back().kind, OSEvent::Kind::mouseUp);
    auto scroll = CaptureSource::offTarget(planOne(C::Scroll{450, 200, 0, 40}, held), kStack, {0, 0});
    ASSERT_TRUE(scroll.has_value());
    EXPECT_EQ(scroll->blocker, kOther);
}

TEST(CaptureSourceTest, HoldingTheMouseIsTestedAtThePointer) {
    HeldState held;
    auto hold = planOne(C::HoldMouse{MouseButton::left}, held);
    auto hit = CaptureSource::offTarget(hold, kStack, {1000, 10});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->point, (Point{1000, 10}));
    EXPECT_FALSE(CaptureSource::offTarget(hold, kStack, {150, 150}).has_value());
}

TEST(CaptureSourceTest, AHeldButtonCannotBeDraggedOffTheTarget) {
    HeldState held;
    EXPECT_FALSE(
        CaptureSource::offTarget(planOne(C::HoldMouse{MouseButton::left}, held), kStack, {150, 150}));
    // Moving within the target window is fine.
    EXPECT_FALSE(CaptureSource::offTarget(planOne(C::Move{300, 350}, held), kStack, {150, 150}));
    // Onto another application's window, onto the desktop and across the gap: refused.
    auto onOther = CaptureSource::offTarget(planOne(C::Move{450, 200}, held), kStack, {300, 350});
    ASSERT_TRUE(onOther.has_value());
    EXPECT_EQ(onOther->blocker, kOther);
    EXPECT_EQ(CaptureSource::offWindow(planOne(C::Move{1000, 800}, held), kStack, {300, 350}),
              (Point{1000.5, 800.5}));
    EXPECT_TRUE(
        CaptureSource::offWindow(planOne(C::Move{550, 350}, held), {Rect(100, 100, 400, 300)}, {300, 350}));
    // Letting go is always allowed, wherever the pointer is, so nothing stays stuck.
    EXPECT_FALSE(CaptureSource::offTarget(planOne(C::ReleaseMouse{}, held), kStack, {1000, 800}));
    EXPECT_TRUE(held.isEmpty());
    (void)planOne(C::HoldMouse{MouseButton::right}, held);
    EXPECT_FALSE(CaptureSource::offTarget(planOne(C::Release{"all"}, held), kStack, {1000, 800}));
    (void)planOne(C::HoldMouse{MouseButton::right}, held);
    EXPECT_FALSE(CaptureSource::offTarget(EventPlanner::releaseAll(held), kStack, {1000, 800}));
}

TEST(CaptureSourceTest, OffWindowOfPlainRectangles) {
    HeldState held;
    const std::vector<Rect> windows{Rect(100, 100, 400, 300), Rect(600, 300, 200, 200)};
    EXPECT_FALSE(CaptureSource::offWindow(planOne(C::Click{450, 200}, held), windows, {0, 0}));
    EXPECT_FALSE(CaptureSource::offWindow(planOne(C::Click{700, 400}, held), windows, {0, 0}));
    EXPECT_EQ(CaptureSource::offWindow(planOne(C::Click{550, 350}, held), windows, {0, 0}),
              (Point{550.5, 350.5}));
    EXPECT_EQ(CaptureSource::offWindow(planOne(C::Click{450, 200}, held), kStack, {0, 0}),
              (Point{450.5, 200.5}));
}

TEST(CaptureSourceTest, StackedWindowIsHalfOpen) {
    EXPECT_TRUE(kTarget.contains(100, 100));
    EXPECT_FALSE(kTarget.contains(500, 200));
    EXPECT_FALSE(kTarget.contains(200, 400));
    EXPECT_TRUE(kTarget.contains(499.99, 399.99));
}

TEST(ProcessIdentityTest, StillBound) {
    ProcessIdentity bound{4242, 1700000000, 123456};
    EXPECT_TRUE(ProcessIdentity::stillBound(bound, bound));
    EXPECT_FALSE(ProcessIdentity::stillBound(bound, std::nullopt));
    EXPECT_FALSE(ProcessIdentity::stillBound(bound, ProcessIdentity{4242, 1700000000, 123457}));
    EXPECT_FALSE(ProcessIdentity::stillBound(bound, ProcessIdentity{4242, 1700000001, 123456}));
    EXPECT_FALSE(ProcessIdentity::stillBound(bound, ProcessIdentity{4243, 1700000000, 123456}));
}

}  // namespace
}  // namespace taluvar
