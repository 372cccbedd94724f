#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "backends/x11/X11Connection.h"
#include "backends/x11/X11DisplaySource.h"
#include "backends/x11/X11OverlaySurfaces.h"
#include "client/platform/OwnWindows.h"
#include "companion/model/RecordingAnnouncements.h"
#include "companion/model/SettableAccessibilityOptions.h"
#include "companion/model/SteadyMediaClock.h"
#include "companion/view/DisplayScreens.h"
#include "companion/view/OverlayController.h"
#include "companion/view/OverlayPanel.h"
#include "companion/view/PaletteAppearance.h"

extern char** environ;

namespace taluvar::testing {
extern std::string twoMonitorsProblem;
}

namespace taluvar {
namespace {

bool pumpUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (done()) return true;
    }
    return done();
}

// Runs xrandr with the arguments, quietly; whether it succeeded.
bool xrandr(std::vector<std::string> args) {
    args.insert(args.begin(), "xrandr");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    bool started = posix_spawnp(&pid, "xrandr", &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return started && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void pumpFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Symptoms guarded against: the buddy shown on one monitor only, a panel
// sized to the whole X screen, or panels whose origin is not their monitor's.
TEST(OverlayTwoMonitors, EachMonitorGetsItsOwnPanelAndTheFigureCrossesBetweenThem) {
    if (!testing::twoMonitorsProblem.empty()) FAIL() << testing::twoMonitorsProblem;
    ASSERT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
    auto conn = X11Connection::open();
    ASSERT_TRUE(conn.ok()) << conn.error().message;
    X11DisplaySource displays(conn.value());
    auto ids = displays.activeDisplays();
    ASSERT_TRUE(ids.ok());
    ASSERT_EQ(ids.value().size(), 2u);
    ASSERT_EQ(QGuiApplication::screens().size(), 2);

    auto surfaces = X11OverlaySurfaces::create();
    ASSERT_TRUE(surfaces.ok()) << surfaces.error().message;
    SteadyMediaClock clock;
    SettableAccessibilityOptions options;
    PaletteAppearance appearance;
    RecordingAnnouncements announcements;
    BuddyModel model(BuddyModel::Services{clock, options, announcements, nullptr, std::nullopt});
    model.setFollowPointer(false);
    OverlayController controller(model, {*surfaces.value(), displays, clock, appearance, options});
    controller.show();
    pumpFor(300);

    auto panels = controller.panels();
    ASSERT_EQ(panels.size(), 2u);
    std::vector<Rect> frames;
    for (OverlayPanel* panel : panels) {
        auto bounds = displays.bounds(panel->displayID());
        ASSERT_TRUE(bounds.ok());
        frames.push_back(bounds.value());
        EXPECT_EQ(panel->root().origin(), QPointF(bounds.value().minX(), bounds.value().minY()));
        xcb_connection_t* c = conn.value()->get();
        auto id = static_cast<xcb_window_t>(panel->windowNumber());
        XcbReply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
        ASSERT_TRUE(g);
        XcbReply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, id, conn.value()->root(), 0, 0), nullptr));
        ASSERT_TRUE(at);
        EXPECT_EQ(Rect(at->dst_x, at->dst_y, g->width, g->height), bounds.value());
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
        ASSERT_TRUE(attributes);
        EXPECT_TRUE(attributes->override_redirect);
        // Each display's screen is the one its panel stands on.
        EXPECT_EQ(DisplayScreens::screen(displays, panel->displayID()), panel->screen());
    }
    std::sort(frames.begin(), frames.end(), [](const Rect& a, const Rect& b) { return a.minX() < b.minX(); });
    EXPECT_EQ(frames[0], Rect(0, 0, 1280, 800));
    EXPECT_EQ(frames[1], Rect(1280, 0, 1280, 800));
    EXPECT_NE(panels[0]->displayID(), panels[1]->displayID());
    auto numbers = controller.windowNumbers();
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_NE(numbers[0], numbers[1]);
    auto own = controller.ownWindows().snapshot();
    for (int64_t n : numbers) {
        EXPECT_EQ(own.clickThrough.count(n), 1u);
        EXPECT_EQ(own.overlays.count(n), 1u);
    }

    // Near the shared edge both panels draw the figure; far into the right monitor only its own.
    options.setReduceMotion(true);
    model.fly(Point{1270, 300});
    options.setReduceMotion(false);
    model.setLabel("Working");
    pumpFor(200);
    auto drawsFigureAt = [](OverlayPanel* panel) { return panel->root().pillFrame().has_value(); };
    EXPECT_TRUE(drawsFigureAt(panels[0]) && drawsFigureAt(panels[1]));
    ASSERT_TRUE(model.pillRect());
    options.setReduceMotion(true);
    model.fly(Point{2000, 300});
    options.setReduceMotion(false);
    pumpFor(200);
    OverlayPanel* left = panels[0]->root().origin().x() == 0 ? panels[0] : panels[1];
    OverlayPanel* right = left == panels[0] ? panels[1] : panels[0];
    EXPECT_FALSE(drawsFigureAt(left));
    EXPECT_TRUE(drawsFigureAt(right));
    ASSERT_TRUE(model.pillRect());
    EXPECT_GT(model.pillRect()->minX(), 1280);
}

// Symptom guarded against: a monitor unplugged or plugged in while the
// buddy runs keeps a stale panel, or gets none.
TEST(OverlayTwoMonitors, ThePanelsAreRebuiltWhenAMonitorGoesAndComesBack) {
    if (!testing::twoMonitorsProblem.empty()) FAIL() << testing::twoMonitorsProblem;
    ASSERT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
    auto conn = X11Connection::open();
    ASSERT_TRUE(conn.ok()) << conn.error().message;
    X11DisplaySource displays(conn.value());
    auto surfaces = X11OverlaySurfaces::create();
    ASSERT_TRUE(surfaces.ok()) << surfaces.error().message;
    SteadyMediaClock clock;
    SettableAccessibilityOptions options;
    PaletteAppearance appearance;
    RecordingAnnouncements announcements;
    BuddyModel model(BuddyModel::Services{clock, options, announcements, nullptr, std::nullopt});
    OverlayController controller(model, {*surfaces.value(), displays, clock, appearance, options});
    controller.show();
    pumpFor(200);
    ASSERT_EQ(controller.panels().size(), 2u);
    auto before = controller.windowNumbers();

    ASSERT_TRUE(xrandr({"--delmonitor", "RIGHT"}));
    EXPECT_TRUE(pumpUntil([&] { return controller.panels().size() == 1; }));
    auto own = controller.ownWindows().snapshot();
    for (int64_t n : before) EXPECT_EQ(own.overlays.count(n), 0u) << n;
    ASSERT_EQ(controller.panels().size(), 1u);
    EXPECT_EQ(controller.panels()[0]->root().origin(), QPointF(0, 0));

    ASSERT_TRUE(xrandr({"--setmonitor", "RIGHT", "1280/338x800/270+1280+0", "none"}));
    EXPECT_TRUE(pumpUntil([&] { return controller.panels().size() == 2; }));
    bool right = false;
    for (OverlayPanel* panel : controller.panels())
        right = right || panel->root().origin() == QPointF(1280, 0);
    EXPECT_TRUE(right);
}

}  // namespace
}  // namespace taluvar
