// The tray icon and the popover panel on the real X display, with a real
// system tray (trayer) and the platform's listen-only input monitor.
#include <QScreen>
#include <QSystemTrayIcon>

#include "app/shell/ShellFixture.h"
#include "backends/x11/X11Platform.h"
#include "client/runtime/QtMainThreadDispatcher.h"
#include "client/runtime/Spawn.h"
#include "support/QtEventLoop.h"

namespace taluvar::test {
namespace {

void xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    auto child = spawnProgram(args, SpawnOptions{SpawnOptions::Detach::ownProcessGroup});
    ASSERT_TRUE(child.ok()) << child.error().message;
    EXPECT_EQ(child.value().waitForExit(std::chrono::seconds(5)), 0);
}

void clickAt(QPoint at) {
    xdotool({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
}

class TrayPanelTest : public ShellTest {
  protected:
    std::optional<SpawnedProcess> trayHost;
    Platform platform;

    void SetUp() override {
        ASSERT_TRUE(programExists("trayer")) << "the tray tests need trayer (scripts/setup installs it)";
        auto started = spawnProgram({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                                     "--height", "24", "--SetDockType", "true"},
                                    SpawnOptions{SpawnOptions::Detach::ownProcessGroup});
        ASSERT_TRUE(started.ok()) << started.error().message;
        trayHost = started.value();
        ASSERT_TRUE(waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 5000));
        platform = Platform::make(PlatformEnvironment::fromProcess(),
                                  {{"x11", x11Backend(std::make_shared<QtMainThreadDispatcher>())}});
        ASSERT_FALSE(platform.unavailable) << platform.unavailable->message;
        clicks = platform.inputMonitor;
        storeSetting("onboarded", JSONValue(true));
        make().settings().setAutoStartBrain(false);
    }

    void TearDown() override {
        ShellTest::TearDown();
        if (trayHost) {
            ::kill(-trayHost->pid(), SIGTERM);
            (void)trayHost->waitForExit(std::chrono::seconds(3));
        }
    }

    // The icon once the tray has put it in its place at the right end of the tray.
    QRect waitForIcon(AppDelegate& app) {
        EXPECT_TRUE(waitUntil([&] { return app.iconGeometry() && app.iconGeometry()->x() > 0; }, 5000));
        settle(200);
        return app.iconGeometry().value_or(QRect());
    }
};

// Symptom guarded against: a panel that opens away from the icon, off the
// screen, or over the tray itself.
TEST_F(TrayPanelTest, ThePanelOpensUnderTheTrayIconInsideTheScreen) {
    AppDelegate& app = launch();
    QRect icon = waitForIcon(app);
    ASSERT_FALSE(icon.isEmpty());
    app.togglePopover();
    ASSERT_TRUE(waitUntil([&] { return app.panel().isVisible(); }));
    settle(200);
    QRect panel = app.panel().geometry();
    QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(panel.width(), 360);
    EXPECT_EQ(panel.top(), std::max(area.top() + 4, icon.bottom() + 1 + 6));
    EXPECT_LE(panel.right() + 1, area.right() + 1 - 8);
    int centred = icon.center().x() - 180;
    EXPECT_EQ(panel.left(), std::min(std::max(centred, area.left() + 8), area.right() + 1 - 360 - 8));
}

// Symptom guarded against: a panel that stays open over the user's work, or
// that closes under the user's own clicks into it.
TEST_F(TrayPanelTest, AClickOutsideClosesThePanelAndAClickInsideDoesNot) {
    AppDelegate& app = launch();
    (void)waitForIcon(app);
    app.togglePopover();
    ASSERT_TRUE(waitUntil([&] { return app.panel().isVisible() && app.monitoringClicks(); }));
    settle(200);
    clickAt(app.panel().geometry().center());
    settle(400);
    EXPECT_TRUE(app.panel().isVisible());
    clickAt(QPoint(100, 500));
    EXPECT_TRUE(waitUntil([&] { return !app.panel().isVisible(); }, 3000));
    EXPECT_FALSE(app.monitoringClicks());
}

// Symptom guarded against: the icon's click closing the panel through the
// outside-click watch and then opening it again at once.
TEST_F(TrayPanelTest, ClickingTheIconWhileThePanelIsOpenClosesItOnce) {
    AppDelegate& app = launch();
    QRect icon = waitForIcon(app);
    clickAt(icon.center());
    ASSERT_TRUE(waitUntil([&] { return app.panel().isVisible(); }, 3000));
    settle(300);
    clickAt(icon.center());
    EXPECT_TRUE(waitUntil([&] { return !app.panel().isVisible(); }, 3000));
    settle(500);
    EXPECT_FALSE(app.panel().isVisible());
}

}  // namespace
}  // namespace taluvar::test
