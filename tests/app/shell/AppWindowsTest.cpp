#include "app/shell/AppWindows.h"

#include <QMouseEvent>
#include <QTest>

#include "app/shell/ShellFixture.h"
#include "app/shell/WindowDragStrip.h"

namespace taluvar::test {
namespace {

class AppWindowsTest : public ShellTest {};

WindowDragStrip* stripOf(QWidget& window) {
    return window.findChild<WindowDragStrip*>(QString(), Qt::FindDirectChildrenOnly);
}

TEST_F(AppWindowsTest, EachIdGetsItsTitleSizeAndStrip) {
    struct Case {
        std::string id;
        QString title;
        QSize size;
        bool resizable;
        bool strip;
    };
    const Case cases[] = {
        {"onboarding", QStringLiteral("Noravel"), {600, 460}, false, true},
        {"settings", QStringLiteral("Settings"), {700, 540}, true, true},
        {"history", QStringLiteral("History"), {780, 520}, true, true},
        {"popover", QStringLiteral("Noravel"), {360, 400}, false, false},
        {"anything", QStringLiteral("Noravel"), {360, 400}, false, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QWidget> w = AppWindows::make(c.id, views(), kit.context());
        ASSERT_NE(w, nullptr) << c.id;
        EXPECT_EQ(w->windowTitle(), c.title) << c.id;
        EXPECT_EQ(w->size(), c.size) << c.id;
        EXPECT_EQ(WindowDragStrip::zooms(w.get()), c.resizable) << c.id;
        EXPECT_EQ(stripOf(*w) != nullptr, c.strip) << c.id;
    }
}

TEST_F(AppWindowsTest, TheResizableWindowsCannotShrinkBelowTheirViews) {
    std::unique_ptr<QWidget> settings = AppWindows::make("settings", views(), kit.context());
    EXPECT_EQ(settings->minimumSize(), QSize(700, 540));
    std::unique_ptr<QWidget> history = AppWindows::make("history", views(), kit.context());
    EXPECT_EQ(history->minimumSize(), QSize(780, 520));
}

TEST_F(AppWindowsTest, AMissingViewGivesNoWindow) {
    WindowViews none;
    EXPECT_EQ(AppWindows::make("settings", none, kit.context()), nullptr);
    EXPECT_EQ(AppWindows::make("popover", none, kit.context()), nullptr);
}

TEST_F(AppWindowsTest, TheStripLiesOverTheTopAndFollowsTheWidth) {
    std::unique_ptr<QWidget> w = AppWindows::make("settings", views(), kit.context());
    w->show();
    WindowDragStrip* strip = stripOf(*w);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->geometry(), QRect(0, 0, 700, 28));
    w->resize(900, 600);
    EXPECT_EQ(strip->geometry(), QRect(0, 0, 900, 28));
}

TEST_F(AppWindowsTest, ADoubleClickOnTheStripZoomsOnlyResizableWindows) {
    std::unique_ptr<QWidget> settings = AppWindows::make("settings", views(), kit.context());
    settings->show();
    QTest::mouseDClick(stripOf(*settings), Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
    EXPECT_TRUE(settings->isMaximized());
    QTest::mouseDClick(stripOf(*settings), Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
    EXPECT_FALSE(settings->isMaximized());

    std::unique_ptr<QWidget> onboarding = AppWindows::make("onboarding", views(), kit.context());
    onboarding->show();
    QTest::mouseDClick(stripOf(*onboarding), Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
    EXPECT_FALSE(onboarding->isMaximized());
    EXPECT_EQ(onboarding->size(), QSize(600, 460));
}

}  // namespace
}  // namespace taluvar::test
