#include "app/shell/AppDelegate.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QSystemTrayIcon>
#include <QTest>
#include <cmath>

#include "app/shell/PopoverFrame.h"
#include "app/shell/ShellFixture.h"
#include "app/shell/StatusIcon.h"
#include "client/platform/InputMonitor.h"

namespace taluvar::test {
namespace {

TEST_F(ShellTest, AFirstLaunchShowsTheOnboardingAndReachesNoBrain) {
    AppDelegate& app = launch();
    ASSERT_NE(app.window("onboarding"), nullptr);
    EXPECT_TRUE(app.window("onboarding")->isVisible());
    EXPECT_TRUE(brain->ensures.empty());
    EXPECT_TRUE(sessions.empty());
    EXPECT_NE(app.statusItem(), nullptr);
    // The buddy is set up from the settings and its stop button stops the agent.
    EXPECT_EQ(buddy->calls, (std::vector<std::string>{"visible true", "follow true"}));
    ASSERT_TRUE(buddy->onStop);
}

TEST_F(ShellTest, FinishingTheOnboardingClosesItsWindowAndConnects) {
    AppDelegate& app = launch();
    ASSERT_TRUE(finishOnboarding);
    finishOnboarding();
    EXPECT_FALSE(app.window("onboarding")->isVisible());
    EXPECT_NE(app.window("onboarding"), nullptr);
    EXPECT_EQ(brain->ensures.size(), 1u);
}

TEST_F(ShellTest, AnOnboardedLaunchConnectsAndOpensTheSettingsOnceAfterARelaunchAskedForThem) {
    storeSetting("onboarded", JSONValue(true));
    storeSetting("reopenToSettings", JSONValue(true));
    AppDelegate& app = launch();
    EXPECT_EQ(brain->ensures.size(), 1u);
    ASSERT_NE(app.window("settings"), nullptr);
    EXPECT_TRUE(app.window("settings")->isVisible());
    EXPECT_EQ(app.window("onboarding"), nullptr);
    EXPECT_EQ(storedSetting("reopenToSettings"), std::nullopt);

    shell.reset();
    state.reset();
    AppDelegate& again = launch();
    EXPECT_EQ(again.window("settings"), nullptr);
}

TEST_F(ShellTest, ALaunchBeforeOnboardingLeavesTheRelaunchRequestInPlace) {
    storeSetting("reopenToSettings", JSONValue(true));
    AppDelegate& app = launch();
    EXPECT_EQ(app.window("settings"), nullptr);
    EXPECT_EQ(storedSetting("reopenToSettings"), JSONValue(true));
}

TEST_F(ShellTest, AWindowIsMadeOnceAndReopensWhereTheUserLeftIt) {
    AppDelegate& app = launch();
    app.show("settings");
    QWidget* settings = app.window("settings");
    ASSERT_NE(settings, nullptr);
    settings->move(40, 50);
    QPoint moved = settings->pos();
    settings->close();
    EXPECT_FALSE(settings->isVisible());
    app.show("settings");
    EXPECT_EQ(app.window("settings"), settings);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(settings->pos(), moved);
    EXPECT_EQ(app.windows().size(), 2u);  // onboarding and settings
}

TEST_F(ShellTest, TheTrayIconOpensThePanelAndClosesItAgain) {
    AppDelegate& app = launch();
    QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QCursor::setPos(area.right() - 30, area.top() + 3);
    app.togglePopover();
    ASSERT_TRUE(app.panel().isVisible());
    EXPECT_EQ(app.panel().width(), 360);
    // No icon place is known here: under the pointer, inside the screen.
    EXPECT_EQ(app.panel().geometry().right() + 1, area.right() + 1 - 8);
    EXPECT_EQ(app.panel().y(), area.top() + 3 + 6);
    EXPECT_EQ(app.panel().height(), popoverHeight);
    app.togglePopover();
    EXPECT_FALSE(app.panel().isVisible());
    // Every opening builds the popover afresh.
    app.togglePopover();
    EXPECT_EQ(popovers.size(), 2u);
}

// Symptom guarded against: on a tray that keeps the icon's place to itself,
// a panel opening away from where the user clicked, or off the screen.
TEST_F(ShellTest, WithoutTheIconsPlaceThePanelOpensAtThePointerInsideTheScreen) {
    AppDelegate& app = launch();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        QPoint pointer;
        int left;
        int top;     // when opening downward
        int bottom;  // when opening upward
    };
    const int height = popoverHeight;
    const std::vector<Case> cases = {
        {{600, area.top() + 100}, 600 - 180, area.top() + 106, area.top() + 106 + height},
        {{area.right() - 2, area.top() + 3},
         area.right() + 1 - 8 - 360,
         area.top() + 9,
         area.top() + 9 + height},
        {{area.left() + 2, area.bottom() - 3},
         area.left() + 8,
         area.bottom() - 3 - 6 - height,
         area.bottom() - 3 - 6},
    };
    for (const Case& c : cases) {
        QCursor::setPos(c.pointer);
        app.togglePopover();
        ASSERT_TRUE(app.panel().isVisible());
        const QRect panel = app.panel().geometry();
        EXPECT_EQ(panel.left(), c.left) << c.pointer.x() << "," << c.pointer.y();
        EXPECT_EQ(panel.top(), c.top) << c.pointer.x() << "," << c.pointer.y();
        EXPECT_EQ(panel.bottom() + 1, c.bottom) << c.pointer.x() << "," << c.pointer.y();
        EXPECT_TRUE(area.contains(panel));
        app.togglePopover();
        ASSERT_FALSE(app.panel().isVisible());
    }
}

// The monitor's outside clicks, delivered by hand.
class RecordingClicks final : public InputMonitor {
  public:
    PlatformStatus start(std::function<void(const MonitoredEvent&)> onEvent) override {
        m_onEvent = std::move(onEvent);
        return {};
    }
    void reenable() override {}
    void stop() override { m_onEvent = nullptr; }
    void mouseDown() {
        MonitoredEvent e;
        e.kind = MonitoredEvent::Kind::mouseDown;
        if (m_onEvent) m_onEvent(e);
    }

  private:
    std::function<void(const MonitoredEvent&)> m_onEvent;
};

// Symptom guarded against: on a tray that keeps the icon's place to itself,
// a click on the icon that closes the open panel through the outside-click
// watch and then opens it again through the icon's activation.
TEST_F(ShellTest, WithoutTheIconsPlaceAClickOnTheIconClosesTheOpenPanelForGood) {
    auto monitor = std::make_shared<RecordingClicks>();
    clicks = monitor;
    AppDelegate& app = launch();
    const QPoint iconAt(1200, 10);
    QCursor::setPos(iconAt);
    app.togglePopover();
    ASSERT_TRUE(app.panel().isVisible() && app.monitoringClicks());
    // The press reaches the watch, then the tray activates the icon.
    monitor->mouseDown();
    EXPECT_FALSE(app.panel().isVisible());
    app.togglePopover();
    EXPECT_FALSE(app.panel().isVisible());
    // The next click on the icon opens it again.
    app.togglePopover();
    EXPECT_TRUE(app.panel().isVisible());

    // Activation first, press second: closed as well.
    app.togglePopover();
    monitor->mouseDown();
    EXPECT_FALSE(app.panel().isVisible());
    app.togglePopover();
    EXPECT_TRUE(app.panel().isVisible());

    // A click elsewhere closes the panel, and the icon then opens it at once.
    QCursor::setPos(400, 500);
    monitor->mouseDown();
    EXPECT_FALSE(app.panel().isVisible());
    QCursor::setPos(iconAt);
    app.togglePopover();
    EXPECT_TRUE(app.panel().isVisible());
}

TEST_F(ShellTest, EscClosesThePanel) {
    AppDelegate& app = launch();
    app.togglePopover();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&app.panel(), &esc);
    EXPECT_FALSE(app.panel().isVisible());
}

// Symptom guarded against: a panel that jumps to the screen's left edge when
// the window manager, taking it in, reports it at its frame's origin.
TEST_F(ShellTest, ThePanelFollowsThePopoversHeightWithoutMovingSideways) {
    AppDelegate& app = launch();
    QCursor::setPos(600, 100);
    app.togglePopover();
    const int placed = app.panel().x();
    ASSERT_EQ(placed, 600 - 180);
    app.panel().move(0, app.panel().y());
    ASSERT_FALSE(popovers.empty());
    popovers.back()->setBodyHeight(250);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(app.panel().height(), 250);
    EXPECT_EQ(app.panel().x(), placed);
    // Never shorter than 180.
    popovers.back()->setBodyHeight(90);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(app.panel().height(), 180);
}

TEST_F(ShellTest, AShortFirstMeasurementOpensAtTheLastHeight) {
    popoverHeight = 60;
    AppDelegate& app = launch();
    app.togglePopover();
    EXPECT_EQ(app.panel().height(), 340);
}

TEST_F(ShellTest, OpeningAWindowClosesThePanel) {
    AppDelegate& app = launch();
    app.togglePopover();
    app.show("history");
    EXPECT_FALSE(app.panel().isVisible());
    EXPECT_TRUE(app.window("history")->isVisible());
}

TEST_F(ShellTest, AnAcceptedRequestClosesThePanelAndHidesOnlyWhenNoWindowIsOpen) {
    storeSetting("onboarded", JSONValue(true));
    AppDelegate& app = launch();
    app.togglePopover();
    ASSERT_TRUE(state->onTaskSubmitted);
    state->onTaskSubmitted();
    EXPECT_FALSE(app.panel().isVisible());
    EXPECT_EQ(leftFront, 1);

    app.show("settings");
    app.togglePopover();
    state->onTaskSubmitted();
    EXPECT_EQ(leftFront, 1);
    EXPECT_TRUE(app.window("settings")->isVisible());
}

TEST_F(ShellTest, ARemedyOpensTheSettingsAtItsPane) {
    AppDelegate& app = launch();
    ASSERT_TRUE(state->onOpenSettings);
    state->onOpenSettings(SettingsPane::models);
    EXPECT_EQ(state->settingsPane(), SettingsPane::models);
    ASSERT_NE(app.window("settings"), nullptr);
    EXPECT_TRUE(app.window("settings")->isVisible());
}

TEST_F(ShellTest, TheIconAndItsLabelFollowTheBuddy) {
    AppDelegate& app = launch();
    EXPECT_EQ(app.statusLabelText(), "Noravel");
    EXPECT_FALSE(app.statusIconRunning());
    state->showSample(ConnectionStatus::connected(), BuddyState::working, {});
    EXPECT_EQ(app.statusLabelText(), "Noravel, Working");
    EXPECT_TRUE(app.statusIconRunning());
    EXPECT_EQ(app.statusItem()->toolTip(), QStringLiteral("Noravel, Working"));
    state->showSample(ConnectionStatus::connected(), BuddyState::idle, {});
    EXPECT_EQ(app.statusLabelText(), "Noravel");
}

double luminance(QRgb rgb) {
    auto channel = [](int v) {
        double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b) {
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How much of the glyph's outline the eye finds on a panel: the share of
// the bare glyph's edge pixels with a pixel of the drawn icon within a pixel
// that stands out at least 3:1 (the least for a control's shape) from the
// panel behind it.
double outlineShown(const QIcon& icon, bool running, double scale, QColor panel) {
    const int side = static_cast<int>(StatusIcon::sizePoints * scale);
    const QImage drawn = icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage glyph = StatusIcon::image(running, scale);
    QImage shown(drawn.size(), QImage::Format_RGB32);
    shown.fill(panel);
    QPainter p(&shown);
    p.drawImage(0, 0, drawn);
    p.end();
    auto inGlyph = [&](int x, int y) { return glyph.valid(x, y) && qAlpha(glyph.pixel(x, y)) >= 128; };
    auto clear = [&](int x, int y) {
        return shown.valid(x, y) && contrast(shown.pixel(x, y), panel.rgb()) >= 3;
    };
    int edge = 0, found = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (!inGlyph(x, y)) continue;
            if (inGlyph(x - 1, y) && inGlyph(x + 1, y) && inGlyph(x, y - 1) && inGlyph(x, y + 1)) continue;
            ++edge;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy) {
                for (int dx = -1; dx <= 1 && !near; ++dx) near = clear(x + dx, y + dy);
            }
            if (near) ++found;
        }
    }
    return edge == 0 ? 0 : static_cast<double>(found) / edge;
}

// Symptom guarded against: a tray icon in the palette's text colour, black
// and lost on a dark panel (or white on a light one with a dark palette).
TEST_F(ShellTest, TheTrayIconReadsOnLightAndDarkPanelsWhateverThePalette) {
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::WindowText, QColor(0xf2, 0xf2, 0xf5));
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2e));
    QPalette light = before;
    light.setColor(QPalette::WindowText, Qt::black);
    light.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
    const std::vector<std::pair<const char*, QColor>> panels = {{"light panel", QColor(0xf0, 0xf0, 0xf0)},
                                                                {"white panel", Qt::white},
                                                                {"dark panel", QColor(0x24, 0x24, 0x26)},
                                                                {"black panel", Qt::black}};
    for (const auto& [paletteName, palette] :
         {std::pair{"light palette", light}, std::pair{"dark palette", dark}}) {
        QApplication::setPalette(palette);
        AppDelegate& app = launch();
        ASSERT_NE(app.statusItem(), nullptr);
        for (BuddyState label : {BuddyState::idle, BuddyState::working}) {
            state->showSample(ConnectionStatus::connected(), label, {});
            const bool running = label != BuddyState::idle;
            for (const auto& [panelName, panel] : panels) {
                for (double scale : {1.0, 2.0}) {
                    EXPECT_GE(outlineShown(app.statusItem()->icon(), running, scale, panel), 0.9)
                        << paletteName << ", " << panelName << ", " << (running ? "busy" : "idle")
                        << ", scale " << scale;
                }
            }
        }
        shell.reset();
    }
    QApplication::setPalette(before);
}

TEST_F(ShellTest, WithoutATrayThePopoverIsAWindowAndClosingItQuits) {
    tray = false;
    AppDelegate& app = launch();
    EXPECT_EQ(app.statusItem(), nullptr);
    ASSERT_NE(app.popoverWindow(), nullptr);
    EXPECT_TRUE(app.popoverWindow()->isVisible());
    EXPECT_EQ(app.popoverWindow()->width(), 360);
    EXPECT_EQ(app.popoverWindow()->height(), popoverHeight);
    app.togglePopover();
    EXPECT_FALSE(app.panel().isVisible());
    // An accepted request leaves the window where it is.
    state->onTaskSubmitted();
    EXPECT_TRUE(app.popoverWindow()->isVisible());
    EXPECT_EQ(leftFront, 0);
    app.popoverWindow()->close();
    EXPECT_EQ(quitsAsked, 1);
}

// Symptom guarded against: the popover coming up only once the overlay has
// drawn and a session has begun to open.
TEST_F(ShellTest, TheOverlayAndTheConnectionWaitUntilTheFirstWindowIsOnScreenAndThenCome) {
    storeSetting("onboarded", JSONValue(true));
    for (bool withTray : {false, true}) {
        SCOPED_TRACE(withTray ? "tray" : "no tray");
        tray = withTray;
        overlaysShown = 0;
        afterFirstShows = 0;
        exposedAtOverlay.clear();
        brain->ensures.clear();
        state.reset();
        AppDelegate& app = launch(false);
        EXPECT_EQ(overlaysShown, 0);
        EXPECT_EQ(afterFirstShows, 0);
        EXPECT_TRUE(brain->ensures.empty());
        if (!withTray) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(app.popoverWindow()));
        }
        QTRY_COMPARE(overlaysShown, 1);
        EXPECT_EQ(afterFirstShows, 1);
        EXPECT_EQ(brain->ensures.size(), 1u);
        // Without a tray the popover window is what launch shows; with one, only the icon.
        EXPECT_EQ(exposedAtOverlay, std::vector<bool>{!withTray});
        shell.reset();
    }
}

// Symptom guarded against: a request typed while the popover is on screen but
// before the connection it waits for has begun, dropped by a second connection.
TEST_F(ShellTest, ARequestTypedBeforeTheDeferredConnectionKeepsItsConnection) {
    storeSetting("onboarded", JSONValue(true));
    keychain->save("k", "OPENAI_API_KEY");
    tray = false;
    AppDelegate& app = launch(false);
    state->ask("open the files", true);
    ASSERT_EQ(brain->ensures.size(), 1u);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(app.popoverWindow()));
    QTRY_COMPARE(overlaysShown, 1);
    EXPECT_EQ(brain->ensures.size(), 1u);
    brain->answer(BrainControl::Outcome::started());
    ASSERT_EQ(sessions.size(), 1u);
    sessions.back()->events.connected(SessionCreated{"s1"});
    EXPECT_EQ(sessions.back()->sent, std::vector<std::string>{"open the files"});
}

// Symptom guarded against: quitting while a long history is still being read
// writing only its first rows and this run's task over the file.
TEST_F(ShellTest, QuittingBeforeTheHistoryIsReadKeepsTheWholeHistory) {
    std::vector<TaskRecord> history;
    for (int i = 0; i < 6; ++i)
        history.push_back(
            TaskRecord{"t" + std::to_string(i), "Task", "done", 100.0 - i, 150.0 - i, "dry-run", {}, {}});
    ASSERT_TRUE(HistoryStore(historyFile, nullptr).save(history));
    AppDelegate& app = launch();
    ASSERT_EQ(state->book().tasks().size(), 3u);
    state->book().taskUpdated(TaskUpdated{"n1", "done", "New", std::nullopt}, InputMode::dryRun);
    app.terminate();
    std::vector<std::string> saved;
    for (const TaskRecord& task : HistoryStore(historyFile, nullptr).load().tasks) saved.push_back(task.id);
    EXPECT_EQ(saved, (std::vector<std::string>{"n1", "t0", "t1", "t2", "t3", "t4", "t5"}));
}

TEST_F(ShellTest, QuittingClosesTheSessionAndStopsTheBrainOnce) {
    storeSetting("onboarded", JSONValue(true));
    AppDelegate& app = launch();
    brain->answer(BrainControl::Outcome::started());
    ASSERT_EQ(sessions.size(), 1u);
    app.terminate();
    app.terminate();
    EXPECT_EQ(sessions.back()->closes, 1);
    EXPECT_EQ(brain->stops, 1);
}

TEST_F(ShellTest, QuittingBeforeAnySessionStopsTheBrainWithoutError) {
    AppDelegate& app = launch();
    app.terminate();
    EXPECT_EQ(brain->stops, 1);
    EXPECT_TRUE(sessions.empty());
}

TEST_F(ShellTest, TheTrayMenuOffersSettingsHistoryAndQuit) {
    AppDelegate& app = launch();
    ASSERT_NE(app.mainMenu(), nullptr);
    QStringList titles;
    for (QAction* a : app.mainMenu()->actions()) {
        if (!a->isSeparator()) titles << a->text();
    }
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("Settings"), QStringLiteral("History"), QStringLiteral("Quit")}));
    app.mainMenu()->actions().back()->trigger();
    EXPECT_EQ(quitsAsked, 1);
    app.mainMenu()->actions().at(1)->trigger();
    EXPECT_TRUE(app.window("history")->isVisible());
}

TEST_F(ShellTest, EveryWindowAnswersTheUsualShortcuts) {
    AppDelegate& app = launch();
    app.show("history");
    QWidget* history = app.window("history");
    auto shortcut = [history](QKeySequence keys) {
        for (QAction* a : history->actions()) {
            if (a->shortcut() == keys) return a;
        }
        return static_cast<QAction*>(nullptr);
    };
    ASSERT_NE(shortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma)), nullptr);
    ASSERT_NE(shortcut(QKeySequence(Qt::CTRL | Qt::Key_Q)), nullptr);
    ASSERT_NE(shortcut(QKeySequence(Qt::CTRL | Qt::Key_M)), nullptr);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma))->trigger();
    EXPECT_TRUE(app.window("settings")->isVisible());
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_W))->trigger();
    EXPECT_FALSE(history->isVisible());
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Q))->trigger();
    EXPECT_EQ(quitsAsked, 1);
}

}  // namespace
}  // namespace taluvar::test
