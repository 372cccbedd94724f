#include "app/shell/AppDelegate.h"

#include <QKeyEvent>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>

#include "app/shell/PopoverFrame.h"
#include "app/shell/ShellFixture.h"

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
    app.togglePopover();
    ASSERT_TRUE(app.panel().isVisible());
    EXPECT_EQ(app.panel().width(), 360);
    // No icon place is known here: the top right of the screen.
    QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(app.panel().geometry().right() + 1, area.right() + 1 - 12);
    EXPECT_EQ(app.panel().y(), area.top() + 6);
    EXPECT_EQ(app.panel().height(), popoverHeight);
    app.togglePopover();
    EXPECT_FALSE(app.panel().isVisible());
    // Every opening builds the popover afresh.
    app.togglePopover();
    EXPECT_EQ(popovers.size(), 2u);
}

TEST_F(ShellTest, EscClosesThePanel) {
    AppDelegate& app = launch();
    app.togglePopover();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&app.panel(), &esc);
    EXPECT_FALSE(app.panel().isVisible());
}

TEST_F(ShellTest, ThePanelFollowsThePopoversHeightWithoutMovingSideways) {
    AppDelegate& app = launch();
    app.togglePopover();
    app.panel().move(100, app.panel().y());
    ASSERT_FALSE(popovers.empty());
    popovers.back()->setBodyHeight(250);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(app.panel().height(), 250);
    EXPECT_EQ(app.panel().x(), 100);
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
