#include <gtest/gtest.h>

#include "backends/sim/SimDesktop.h"
#include "client/capture/CaptureOptions.h"
#include "client/capture/CaptureWindows.h"
#include "client/capture/CapturedFrame.h"
#include "core/safety/ProcessIdentity.h"

namespace taluvar {
namespace {

TEST(CapturedFrame, MetaCarriesRegionOnlyWhenCroppedAndEmptyChangeOnHeartbeats) {
    CapturedFrame heartbeat{
        {1, 2}, 7,           1.5, 1024, 640, DisplayGeometry{1, 0, 0, 1440, 900, 2}, std::vector<int64_t>{},
        false,  std::nullopt};
    FrameMeta m = heartbeat.meta();
    ASSERT_TRUE(m.changed_rect.has_value());
    EXPECT_TRUE(m.changed_rect->empty());
    EXPECT_FALSE(m.region.has_value());
    EXPECT_FALSE(m.windows.has_value());
    EXPECT_EQ(m.scale, 2);
    EXPECT_EQ(heartbeat.mapping(), Mapping(1024, 640, heartbeat.display));

    CapturedFrame cropped{
        {},   8, 2, 517, 216, DisplayGeometry{1, 92, 42, 517, 216, 1}, std::vector<int64_t>{0, 0, 517, 216},
        true, 2};
    m = cropped.meta();
    EXPECT_EQ(m.region, (std::vector<double>{92, 42, 517, 216}));
    EXPECT_EQ(m.windows, 2);
    CapturedFrame empty{};
    EXPECT_EQ(empty.mapping().shotW, 1);

    CaptureOptions o;
    EXPECT_EQ(o.maxFPS, 4);
    EXPECT_EQ(o.maxEdge, 1024);
    EXPECT_EQ(o.jpegQuality, 0.55);
    EXPECT_EQ(o.targetWait, 5);
    EXPECT_TRUE(o.cropToTarget);
    EXPECT_FALSE(o.includeOwnWindows);
}

struct CaptureWindowsFixture : ::testing::Test {
    std::shared_ptr<sim::SimDesktop> desktop = sim::SimDesktop::create();
    Platform p = desktop->platform();
    Apps apps{*p.workspace, *p.windows, 1};
};

TEST_F(CaptureWindowsFixture, TargetsByProcessIdOrName) {
    desktop->addRunningApp({42, "org.example.editor", "Editor", "/usr/bin/editor", "/a/editor.desktop"});
    desktop->addRunningApp({7, "org.example.seven", "42", "/usr/bin/seven", "/a/seven.desktop"});
    struct Case {
        const char* target;
        std::optional<int32_t> pid;
    };
    const Case cases[] = {
        {"42", 42},         {"+42", 42},    {"-42", std::nullopt},  // numbers are never names
        {"0042", 42},       {"editor", 42}, {"4 2", std::nullopt}, {"99999999999", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        auto app = CaptureWindows::targetProcess(c.target, *p.workspace, apps);
        EXPECT_EQ(app ? std::optional<int32_t>(app->pid) : std::nullopt, c.pid) << c.target;
    }
}

TEST_F(CaptureWindowsFixture, WindowBoundsAndDescriptions) {
    desktop->addWindowBack({1, 42, "Editor", Rect(0, 25.4, 1512, 957.6), 0, 1.0, true});
    desktop->addWindowBack({2, 42, "Editor", Rect(10, 10, 300, 200), 3, std::nullopt, true});
    desktop->addWindowBack({3, 42, "Editor", Rect(10, 10, 7, 200), 0, 0.5, false});
    desktop->addWindowBack({4, 42, "Editor", std::nullopt, 0, 1.0, true});
    desktop->addWindowBack({5, 9, "Other", Rect(0, 0, 50, 50), 0, 1.0, true});
    desktop->addWindowBack({6, 42, "Editor", Rect(5, 5, 20, 20), std::nullopt, std::nullopt, false});
    EXPECT_EQ(CaptureWindows::windowBounds(42, *p.windows), (std::vector<Rect>{Rect(0, 25.4, 1512, 957.6)}));
    EXPECT_TRUE(CaptureWindows::windowBounds(77, *p.windows).empty());
    EXPECT_EQ(CaptureWindows::describe(Rect(0, 25.4, 1512, 957.6)), "0,25 1512x957pt");
    EXPECT_EQ(CaptureWindows::describe(Rect(-3.7, 2, 10, 10)), "-3,2 10x10pt");
    EXPECT_EQ(
        CaptureWindows::regionWindows(42, *p.windows),
        "[layer 0 onscreen true alpha 1.0 0,25 1512x957] [layer 3 onscreen true alpha 1.0 10,10 300x200] "
        "[layer -1 onscreen false alpha 1.0 5,5 20x20]");
    EXPECT_EQ(CaptureWindows::regionWindows(77, *p.windows), "");
    desktop->failWindowList(PlatformError{"gone"});
    EXPECT_TRUE(CaptureWindows::windowBounds(42, *p.windows).empty());
    EXPECT_EQ(CaptureWindows::regionWindows(42, *p.windows), "?");
}

TEST(CaptureWindows, CapturableAppNeedsAnOrdinaryOnScreenWindowAndAListedApp) {
    ShareableContent content;
    content.windows = {
        {1, 42, false, 0, Rect(0, 0, 100, 100)},  // off screen
        {2, 42, true, 3, Rect(0, 0, 100, 100)},   // a panel above ordinary windows
        {3, 43, true, 0, Rect(0, 0, 100, 100)},   // its application is not listed
        {4, 44, true, 0, Rect(0, 0, 100, 100)},
        {5, std::nullopt, true, 0, Rect(0, 0, 100, 100)},  // owned by no application
    };
    content.apps = {{42, "Panels"}, {44, "First"}, {44, "Second"}, {0, "Nobody"}};
    struct Case {
        int32_t pid;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {42, std::nullopt}, {43, std::nullopt}, {44, "First"}, {0, std::nullopt}, {99, std::nullopt}};
    for (const Case& c : cases) {
        auto app = CaptureWindows::capturableApp(c.pid, content);
        EXPECT_EQ(app ? std::optional<std::string>(app->name) : std::nullopt, c.name) << c.pid;
    }
    EXPECT_FALSE(CaptureWindows::capturableApp(44, ShareableContent{}));
}

TEST_F(CaptureWindowsFixture, AppRegionCropsAroundTheOnScreenOrdinaryWindowsOnly) {
    const DisplayGeometry display{3, 0, 0, 1440, 900, 2};
    EXPECT_EQ(CaptureWindows::appRegion(42, display, 8, *p.windows), std::nullopt);  // no windows at all

    desktop->addWindowBack({1, 42, "Editor", Rect(100, 50, 300, 200), 0, 1.0, true});
    desktop->addWindowBack({2, 9, "Other", Rect(1000, 700, 300, 100), 0, 1.0, true});
    desktop->addWindowBack({3, 42, "Editor", Rect(500.5, 80.25, 100, 100), 0, 1.0, true});
    desktop->addWindowBack({4, 42, "Editor", Rect(10, 10, 5, 400), 0, 1.0, true});       // too thin
    desktop->addWindowBack({5, 42, "Editor", Rect(1200, 800, 100, 50), 0, 1.0, false});  // hidden
    desktop->addWindowBack({6, 42, "Editor", Rect(1200, 800, 100, 50), 8, 1.0, true});   // a panel
    desktop->addWindowBack({7, 42, "Editor", Rect(1200, 800, 100, 50), std::nullopt, 1.0, true});
    EXPECT_EQ(CaptureWindows::appRegion(42, display, 8, *p.windows),
              (DisplayGeometry{3, 92, 42, 517, 216, 2}));

    // Kept on the display it is cut against.
    desktop->addWindowBack({8, 42, "Editor", Rect(1400, 860, 200, 200), 0, 1.0, true});
    EXPECT_EQ(CaptureWindows::appRegion(42, display, 8, *p.windows),
              (DisplayGeometry{3, 92, 42, 1348, 858, 2}));

    desktop->failWindowList(PlatformError{"gone"});
    EXPECT_EQ(CaptureWindows::appRegion(42, display, 8, *p.windows), std::nullopt);
}

TEST_F(CaptureWindowsFixture, PermissionIsTheScreenSourcesAnswer) {
    desktop->setScreenPermission(false);
    EXPECT_FALSE(CaptureWindows::hasPermission(*p.screen));
    desktop->setScreenPermission(true);
    EXPECT_TRUE(CaptureWindows::hasPermission(*p.screen));
}

TEST_F(CaptureWindowsFixture, ProcessIdentityTellsAReusedIdFromTheProcessThatHadIt) {
    desktop->setCurrentPid(1);
    desktop->addProcess(1, {900, 1});
    desktop->addProcess(77, {1000, 250});
    auto own = ProcessIdentity::of(p.processes->currentPid(), *p.processes);
    EXPECT_EQ(own, (ProcessIdentity{1, 900, 1}));

    auto bound = ProcessIdentity::of(77, *p.processes);
    ASSERT_EQ(bound, (ProcessIdentity{77, 1000, 250}));
    EXPECT_EQ(ProcessIdentity::of(77, *p.processes), bound);
    EXPECT_TRUE(ProcessIdentity::stillBound(*bound, ProcessIdentity::of(77, *p.processes)));

    desktop->endProcess(77);
    EXPECT_EQ(ProcessIdentity::of(77, *p.processes), std::nullopt);
    EXPECT_FALSE(ProcessIdentity::stillBound(*bound, ProcessIdentity::of(77, *p.processes)));

    // A later process with the same id, started a fraction of a second later.
    desktop->addProcess(77, {1000, 251});
    auto later = ProcessIdentity::of(77, *p.processes);
    ASSERT_TRUE(later);
    EXPECT_NE(*later, *bound);
    EXPECT_FALSE(ProcessIdentity::stillBound(*bound, later));

    // Ids below 1 name no process, whatever a table says about them.
    desktop->addProcess(0, {1, 0});
    desktop->addProcess(-1, {1, 0});
    EXPECT_EQ(ProcessIdentity::of(0, *p.processes), std::nullopt);
    EXPECT_EQ(ProcessIdentity::of(-1, *p.processes), std::nullopt);
}

}  // namespace
}  // namespace taluvar
