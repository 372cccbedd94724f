#include "app/shell/AppWindows.h"

#include "app/shell/ShellFixture.h"

namespace taluvar::test {
namespace {

class AppWindowsTest : public ShellTest {};

// Symptom guarded against: a widget of the window's own lying over the top of
// its view, so that clicks there never reach the controls (the window
// manager's title bar is the place to drag the window by).
TEST_F(AppWindowsTest, EachIdGetsItsTitleAndSizeAndNothingLiesOverItsView) {
    struct Case {
        std::string id;
        QString title;
        QSize size;
        bool resizable;
    };
    const Case cases[] = {
        {"onboarding", QStringLiteral("Noravel"), {600, 460}, false},
        {"settings", QStringLiteral("Settings"), {700, 540}, true},
        {"history", QStringLiteral("History"), {780, 520}, true},
        {"popover", QStringLiteral("Noravel"), {360, 400}, false},
        {"anything", QStringLiteral("Noravel"), {360, 400}, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QWidget> w = AppWindows::make(c.id, views(), kit.context());
        ASSERT_NE(w, nullptr) << c.id;
        EXPECT_EQ(w->windowTitle(), c.title) << c.id;
        EXPECT_EQ(w->size(), c.size) << c.id;
        EXPECT_EQ(w->minimumSize() != w->maximumSize(), c.resizable) << c.id;
        EXPECT_FALSE(w->windowFlags().testFlag(Qt::FramelessWindowHint)) << c.id;
        w->show();
        const QList<QWidget*> own = w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_EQ(own.size(), 1) << c.id << ": only the view is the window's own child";
        QWidget* view = own.front();
        for (int y : {1, 14, 27}) {
            QWidget* hit = w->childAt(w->width() / 2, y);
            EXPECT_TRUE(hit && (hit == view || view->isAncestorOf(hit))) << c.id << " at y " << y;
        }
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

}  // namespace
}  // namespace taluvar::test
