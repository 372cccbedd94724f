#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "backends/sim/SimDesktop.h"
#include "client/act/TargetWindows.h"
#include "client/apps/Apps.h"
#include "client/platform/OwnWindows.h"
#include "core/commands/OSEvent.h"
#include "core/safety/CaptureSource.h"

namespace taluvar {
namespace {

constexpr int32_t ownPid = 1;
constexpr int32_t editorPid = 42;

const std::string gapText =
    "off_target_window: that point is not on a visible part of Editor's windows (a gap or the border "
    "around them); aim inside a visible part of the app";
const std::string blockedText = "off_target_window: blocked by another app's window";

WindowInfo window(int64_t number, std::optional<int32_t> pid, std::optional<std::string> owner, Rect bounds,
                  std::optional<double> alpha = 1.0) {
    WindowInfo w;
    w.number = number;
    w.ownerPid = pid;
    w.ownerName = std::move(owner);
    w.bounds = bounds;
    w.layer = 0;
    w.alpha = alpha;
    return w;
}

std::vector<OSEvent> clickAt(double x, double y) {
    return {OSEvent(OSEvent::Kind::mouseMove, x, y), OSEvent(OSEvent::Kind::mouseDown, x, y),
            OSEvent(OSEvent::Kind::mouseUp, x, y)};
}

// What a drive command clicking at a point would be refused with, if anything.
std::optional<std::pair<std::string, std::optional<std::string>>> refusal(
    const std::vector<StackedWindow>& stack, double x, double y) {
    auto hit = CaptureSource::offTarget(clickAt(x, y), stack, Point{0, 0});
    if (!hit) return std::nullopt;
    ExecOutcome out = TargetWindows::offTarget("Editor", hit->blocker);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.errorCode, ExecErrorCode::offTargetWindow);
    return std::pair{out.error.value_or(""), out.localNote};
}

// A desktop with the target's two windows side by side and, in front of them,
// everything that might or might not block a click.
struct TargetWindowsFixture : ::testing::Test {
    std::shared_ptr<sim::SimDesktop> desktop = sim::SimDesktop::create();
    Platform p = desktop->platform();
    Apps apps{*p.workspace, *p.windows, ownPid};
    OwnWindows own;

    void SetUp() override {
        desktop->setCurrentPid(ownPid);
        desktop->addRunningApp(
            {editorPid, "org.example.editor", "Editor", "/usr/bin/editor", "/a/editor.desktop"});
        desktop->addRunningApp({60, "org.example.chat", "Chat", "/usr/bin/chat", "/a/chat.desktop"});
        // Front to back.
        desktop->addWindowBack(
            window(100, ownPid, "Noravel", Rect(0, 0, 1920, 1080)));  // click-through overlay
        desktop->addWindowBack(window(101, ownPid, "Noravel", Rect(900, 100, 200, 200)));  // settings window
        desktop->addWindowBack(window(102, 50, "Ghost", Rect(100, 100, 100, 100), 0.0));  // fully transparent
        desktop->addWindowBack(window(103, 60, "Chat", Rect(300, 300, 100, 100)));
        desktop->addWindowBack(window(104, 61, std::nullopt, Rect(350, 150, 50, 50)));
        desktop->addWindowBack(window(105, 62, "", Rect(150, 350, 50, 50)));
        desktop->addWindowBack(window(106, editorPid, "Editor", Rect(0, 0, 400, 400)));
        desktop->addWindowBack(window(107, editorPid, "Editor", Rect(600, 0, 400, 400)));
        own.set(100, true);
        own.setTakingClicks({Rect(500, 500, 40, 20)});
    }

    std::vector<StackedWindow> stack() {
        auto s = TargetWindows::windowStack(std::string("Editor"), apps, *p.windows, ownPid, own);
        EXPECT_TRUE(s.has_value());
        return s.value_or(std::vector<StackedWindow>{});
    }
};

TEST_F(TargetWindowsFixture, ClicksAreRefusedWithTheTextOfWhatIsUnderThem) {
    struct Case {
        const char* what;
        double x, y;
        std::optional<std::string> error;
        std::optional<std::string> note;
    };
    const Case cases[] = {
        {"on the target", 50, 50, std::nullopt, std::nullopt},
        {"on the target's second window", 700, 50, std::nullopt, std::nullopt},
        {"through a transparent window", 150, 150, std::nullopt, std::nullopt},
        {"on the target's top-left corner", 0, 0, std::nullopt, std::nullopt},
        {"another application in front", 350, 350, blockedText, "Blocked by Chat"},
        {"a window without an owner name", 360, 160, blockedText, "Blocked by another window"},
        {"a window with an empty owner name", 160, 360, blockedText, "Blocked by another window"},
        {"the overlay's click-taking area", 510, 505, blockedText, "Blocked by Noravel"},
        {"this application's own window", 950, 150, blockedText, "Blocked by Noravel"},
        {"the gap between the target's windows", 500, 100, gapText, std::nullopt},
        {"the right edge of a target window", 400, 50, gapText, std::nullopt},
        {"the bottom edge of a target window", 50, 400, gapText, std::nullopt},
        {"the bare desktop", 1500, 800, gapText, std::nullopt},
    };
    std::vector<StackedWindow> s = stack();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = refusal(s, c.x, c.y);
        if (!c.error) {
            EXPECT_FALSE(r.has_value()) << r->first;
            continue;
        }
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->first, *c.error);
        EXPECT_EQ(r->second, c.note);
    }
}

TEST_F(TargetWindowsFixture, StackPutsClickTakingAreasFirstAndLeavesOutWhatTakesNoClick) {
    std::vector<StackedWindow> s = stack();
    const std::vector<StackedWindow> expected = {
        {500, 500, 40, 20, false, "Noravel"},    // click-taking area, in front of everything
        {900, 100, 200, 200, false, "Noravel"},  // own window that takes clicks
        {300, 300, 100, 100, false, "Chat"},    {350, 150, 50, 50, false, std::nullopt},
        {150, 350, 50, 50, false, ""},          {0, 0, 400, 400, true, "Editor"},
        {600, 0, 400, 400, true, "Editor"},
    };
    EXPECT_EQ(s, expected);
}

TEST_F(TargetWindowsFixture, EachCallReadsTheDesktopAfresh) {
    EXPECT_TRUE(refusal(stack(), 350, 350).has_value());
    desktop->removeWindow(103);
    EXPECT_FALSE(refusal(stack(), 350, 350).has_value());

    // A panel that stops being click-through blocks like any window of this application.
    own.set(100, false);
    auto r = refusal(stack(), 50, 50);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->second, "Blocked by Noravel");
    own.set(100, true);

    own.setTakingClicks({});
    EXPECT_EQ(refusal(stack(), 510, 505)->first, gapText);
}

TEST_F(TargetWindowsFixture, NoStackWithoutARunningTarget) {
    EXPECT_EQ(TargetWindows::windowStack(std::nullopt, apps, *p.windows, ownPid, own), std::nullopt);
    EXPECT_EQ(TargetWindows::windowStack(std::string("Spreadsheet"), apps, *p.windows, ownPid, own),
              std::nullopt);
    desktop->quitApp(editorPid);
    EXPECT_EQ(TargetWindows::windowStack(std::string("Editor"), apps, *p.windows, ownPid, own), std::nullopt);
}

TEST_F(TargetWindowsFixture, AnUnreadableWindowListRefusesEveryClickAsAGap) {
    desktop->failWindowList(PlatformError{"the window list is gone"});
    auto s = TargetWindows::windowStack(std::string("Editor"), apps, *p.windows, ownPid, own);
    ASSERT_TRUE(s.has_value());
    EXPECT_TRUE(s->empty());
    for (Point pt : {Point{50, 50}, Point{510, 505}, Point{700, 50}}) {
        auto r = refusal(*s, pt.x, pt.y);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->first, gapText);
        EXPECT_EQ(r->second, std::nullopt);
    }
}

TEST(TargetWindows, MissingOrOddWindowDataIsSkippedOrDefaulted) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    WindowInfo noBounds = window(1, 9, "NoBounds", Rect());
    noBounds.bounds.reset();
    WindowInfo noPid = window(2, std::nullopt, "Anon", Rect(0, 0, 10, 10));
    WindowInfo noAlpha = window(3, 9, "Plain", Rect(0, 0, 10, 10), std::nullopt);
    WindowInfo nanAlpha = window(4, 9, "Odd", Rect(0, 0, 10, 10), nan);
    WindowInfo faint = window(5, 9, "Faint", Rect(0, 0, 10, 10), 0.01);
    WindowInfo negative = window(6, 9, "Flipped", Rect(110, 60, -100, -50));
    WindowInfo hidden = window(7, 9, "Hidden", Rect(0, 0, 10, 10));
    hidden.onScreen = false;
    // Window numbers only mean something among this application's own windows.
    WindowInfo otherSameNumber = window(8, 9, "Other", Rect(0, 0, 10, 10));
    WindowInfo ownNoNumber = window(0, ownPid, "Noravel", Rect(0, 0, 10, 10));
    ownNoNumber.number.reset();
    WindowInfo ownTarget = window(11, ownPid, "Noravel", Rect(0, 0, 10, 10));

    struct Case {
        const char* what;
        WindowInfo info;
        int32_t target;
        std::optional<StackedWindow> expected;
    };
    const Case cases[] = {
        {"no bounds", noBounds, 9, std::nullopt},
        {"no owner pid: not the target, still blocks", noPid, 9, StackedWindow{0, 0, 10, 10, false, "Anon"}},
        {"no alpha", noAlpha, 9, StackedWindow{0, 0, 10, 10, true, "Plain"}},
        {"alpha not a number", nanAlpha, 9, std::nullopt},
        {"barely visible", faint, 9, StackedWindow{0, 0, 10, 10, true, "Faint"}},
        {"negative size", negative, 9, StackedWindow{10, 10, 100, 50, true, "Flipped"}},
        {"off screen", hidden, 9, std::nullopt},
        {"another process's window with a click-through number", otherSameNumber, 9,
         StackedWindow{0, 0, 10, 10, true, "Other"}},
        {"own window without a number", ownNoNumber, 9, StackedWindow{0, 0, 10, 10, false, "Noravel"}},
        {"this application as the target", ownTarget, ownPid, StackedWindow{0, 0, 10, 10, false, "Noravel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = TargetWindows::clickStack({c.info}, c.target, ownPid, {8}, {});
        if (!c.expected) {
            EXPECT_TRUE(s.empty());
        } else {
            ASSERT_EQ(s.size(), 1u);
            EXPECT_EQ(s[0], *c.expected);
        }
    }
}

TEST(TargetWindows, ClickTakingAreasKeepTheirOrderAndStandInFrontOfEveryWindow) {
    auto s = TargetWindows::clickStack({window(1, 9, "Top", Rect(0, 0, 100, 100))}, 9, ownPid, {},
                                       {Rect(5, 5, 10, 10), Rect(30, 40, -10, -20)});
    const std::vector<StackedWindow> expected = {
        {5, 5, 10, 10, false, "Noravel"},
        {20, 20, 10, 20, false, "Noravel"},
        {0, 0, 100, 100, true, "Top"},
    };
    EXPECT_EQ(s, expected);
}

TEST(TargetWindows, GapTextNamesTheTargetAsWritten) {
    ExecOutcome out = TargetWindows::offTarget("my Editor 2", std::nullopt);
    EXPECT_EQ(out.error,
              "off_target_window: that point is not on a visible part of my Editor 2's windows (a gap or the "
              "border around them); aim inside a visible part of the app");
    EXPECT_EQ(out.localNote, std::nullopt);
}

}  // namespace
}  // namespace taluvar
