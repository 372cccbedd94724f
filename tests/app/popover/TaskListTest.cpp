// The running task, the recent tasks, the footer, and the screenshot sample.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QMenu>
#include <chrono>
#include <cmath>
#include <limits>

#include "app/DrawnTexts.h"
#include "app/kit/FormatDuration.h"
#include "app/kit/KitLabel.h"
#include "app/popover/Hairline.h"
#include "app/popover/NowCard.h"
#include "app/popover/PopoverFixture.h"
#include "app/popover/PopoverFooter.h"
#include "app/popover/PopoverHeader.h"
#include "app/popover/PopoverSample.h"
#include "app/popover/PopoverTexts.h"
#include "app/popover/RecentRow.h"
#include "app/popover/RecentSection.h"
#include "app/popover/StepRowView.h"
#include "app/shell/PopoverFrame.h"
#include "companion/model/Theme.h"

namespace taluvar {
namespace {

using test::PopoverTest;
using test::ScriptedSession;

TEST_F(PopoverTest, AgoCountsMinutesThenHoursThenNamesTheWeekday) {
    const double now = wallClock;
    struct Case {
        double secondsAgo;
        const char* text;
    };
    const Case cases[] = {
        {0, "1 m"},      {59, "1 m"},    {119, "1 m"}, {120, "2 m"},   {3599, "59 m"},     {3600, "1 h"},
        {86399, "23 h"}, {86400, "Wed"}, {-30, "1 m"}, {-7200, "1 m"}, {6 * 86400, "Fri"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondsAgo);
        EXPECT_EQ(popover::ago(now - c.secondsAgo, clock), c.text);
    }
    // The weekday is the start's day in the clock's zone and language: late
    // on a Sunday in UTC is Monday in Berlin.
    const double sundayNightUTC = 731806200;  // 2024-03-10 23:30 UTC
    EXPECT_EQ(popover::ago(sundayNightUTC, clock), "Mon");
    PopoverClock german = clock;
    german.locale = QLocale(QLocale::German, QLocale::Germany);
    EXPECT_EQ(popover::ago(sundayNightUTC, german), "Mo.");
    PopoverClock utc = clock;
    utc.zone = QTimeZone::utc();
    EXPECT_EQ(popover::ago(sundayNightUTC, utc), "Sun");
}

TEST(PopoverElapsed, MinutesAndTwoDigitSeconds) {
    struct Case {
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, "0:00"},
        {59.9, "0:59"},
        {60, "1:00"},
        {3725, "62:05"},
        {7 * 3600 + 1, "420:01"},
        {std::nan(""), "0:00"},
        {std::numeric_limits<double>::infinity(), "0:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(popover::elapsed(c.seconds), c.text);
    }
}

TEST_F(PopoverTest, StepRowsTextAndTime) {
    using S = Step::Status;
    namespace P = Theme::Palette;
    auto step = [](S status, std::optional<double> think) {
        Step s;
        s.id = "c1";
        s.text = "Clicked the search field";
        s.status = status;
        s.think = think;
        if (think) s.see = 34;
        return s;
    };
    struct Case {
        Step step;
        Font font;
        ColorToken color;
        std::optional<const char*> time;
        ColorToken timeColor;
        const char* value;
    };
    const Case cases[] = {
        {step(S::done, 1200), Theme::Typography::body, P::ink, "1.2 s", P::ink3, "done, 1.2 seconds"},
        {step(S::done, std::nullopt), Theme::Typography::body, P::ink, std::nullopt, P::ink3,
         "done, 0.0 seconds"},
        {step(S::failed, 16), Theme::Typography::body, P::ink, "0.1 s", P::ink3, "failed, 0.1 seconds"},
        {step(S::active, std::nullopt), Theme::Typography::headline, P::ink, std::nullopt, P::ink3,
         "active, 0.0 seconds"},
        // Waiting shows the countdown setting whatever it measured.
        {step(S::waiting, 900), Theme::Typography::headline, P::ink, "in 7 s", P::hold,
         "waiting, 0.9 seconds"},
        {step(S::todo, std::nullopt), Theme::Typography::body, P::ink3, std::nullopt, P::ink3,
         "todo, 0.0 seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(codec::toString(c.step.status)));
        StepRowView row(c.step, 7, 0, kit.context());
        const StepRowView::Look& look = row.shown();
        EXPECT_EQ(look.text, QStringLiteral("Clicked the search field"));
        EXPECT_EQ(look.font, c.font);
        EXPECT_EQ(resolved(look.color), resolved(c.color));
        if (c.time) {
            ASSERT_TRUE(look.time);
            EXPECT_EQ(*look.time, QString::fromUtf8(*c.time));
            EXPECT_EQ(resolved(look.timeColor), resolved(c.timeColor));
        } else {
            EXPECT_FALSE(look.time);
        }
        EXPECT_EQ(row.accessibleName(), QStringLiteral("Clicked the search field"));
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&row);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->text(QAccessible::Value), QString::fromUtf8(c.value));
        EXPECT_EQ(row.height(), StepRowView::rowHeight);
    }
}

TEST_F(PopoverTest, RunningTaskCardFollowsTheSession) {
    storeKey();
    PopoverView& v = popover();
    NowCard* card = v.nowCard();
    EXPECT_FALSE(shown(card));
    EXPECT_FALSE(shown(v.findChild<Hairline*>()));
    EXPECT_TRUE(shown(v.recent()));
    EXPECT_TRUE(shown(v.footer()));

    ScriptedSession& session = connected();
    session.events.task(TaskUpdated{"t1", "active", "Rename the <b>deck</b>", std::nullopt});
    ASSERT_TRUE(shown(card));
    EXPECT_TRUE(card->ticking());
    EXPECT_EQ(card->title()->text(), QStringLiteral("Rename the <b>deck</b>"));
    EXPECT_EQ(card->title()->textFormat(), Qt::PlainText);
    EXPECT_EQ(card->runningTime()->text(), QStringLiteral("0:00"));
    EXPECT_TRUE(card->rows().empty());

    // The timeline redraws the running time from the clock.
    wallClock += 65.7;
    card->tick();
    EXPECT_EQ(card->runningTime()->text(), QStringLiteral("1:05"));

    WireCommand click;
    click.cmd_id = "c1";
    click.line = "click 712 116";
    session.events.commandDone(click, ExecOutcome::done(ExecVia::dryRun, 0));
    session.events.clock(ClockReport{"c1", 90, 40, 610, std::nullopt, 60, 210, 130});
    ASSERT_EQ(card->rows().size(), 1u);
    StepRowView* first = card->rows()[0];
    EXPECT_EQ(first->shown().time, QStringLiteral("1.1 s"));
    EXPECT_EQ(first->shown().text, kit::qstring(Step::words("click 712 116")));
    EXPECT_LT(first->entered(), 1);  // it slides in

    // A new step slides in; the row before is kept as it is.
    WireCommand type;
    type.cmd_id = "c2";
    type.line = "type \"Q4\"";
    session.events.commandDone(type, ExecOutcome::failed(ExecErrorCode::openFailed, ExecVia::dryRun));
    ASSERT_EQ(card->rows().size(), 2u);
    EXPECT_EQ(card->rows()[0], first);
    EXPECT_LT(card->rows()[1]->entered(), 1);
    EXPECT_EQ(card->rows()[1]->step().status, Step::Status::failed);
    // A popover opened now shows the steps in place.
    PopoverView reopened(*state, actions(), clock, kit.context());
    ASSERT_EQ(reopened.nowCard()->rows().size(), 2u);
    EXPECT_DOUBLE_EQ(reopened.nowCard()->rows()[0]->entered(), 1);
    EXPECT_DOUBLE_EQ(reopened.nowCard()->rows()[1]->entered(), 1);

    EXPECT_EQ(card->stopButton()->accessibleName(), QStringLiteral("Stop task"));
    EXPECT_EQ(card->stopButton()->text(), QStringLiteral("Stop"));
    card->stopButton()->click();
    EXPECT_EQ(session.userStops, 1);

    // Once it ends the card goes and the task is the first recent one.
    session.events.task(TaskUpdated{"t1", "done", "Rename the <b>deck</b>", std::nullopt});
    EXPECT_FALSE(shown(card));
    EXPECT_FALSE(card->ticking());
    EXPECT_FALSE(shown(v.findChild<Hairline*>()));
    ASSERT_EQ(v.recent()->rows().size(), 1u);
    EXPECT_EQ(v.recent()->rows()[0]->glyphStatus(), StepGlyph::Status::done);
    EXPECT_FALSE(shown(v.recent()->emptyLine()));
}

TEST_F(PopoverTest, OnlyTheNewestActiveTaskIsInTheCard) {
    storeKey();
    PopoverView& v = popover();
    ScriptedSession& session = connected();
    session.events.task(TaskUpdated{"old", "active", "Older task", std::nullopt});
    session.events.task(TaskUpdated{"new", "active", "Newer task", std::nullopt});
    ASSERT_TRUE(v.nowCard()->task());
    EXPECT_EQ(v.nowCard()->task()->id, "new");
    // The book's own record, read again at each change rather than copied.
    EXPECT_EQ(v.nowCard()->task(), state->book().current());
    EXPECT_EQ(v.nowCard()->title()->text(), QStringLiteral("Newer task"));
    EXPECT_TRUE(v.recent()->rows().empty());
    EXPECT_TRUE(shown(v.recent()->emptyLine()));
    EXPECT_EQ(v.recent()->emptyLine()->text(), QStringLiteral("Nothing yet. Ask for something above."));
}

TEST_F(PopoverTest, SampleShowsAWaitingTaskAndThreeRecentOnes) {
    PopoverView& v = popover();
    popover::showSample(*state, wallClock);
    EXPECT_FALSE(std::filesystem::exists(historyFile));
    EXPECT_EQ(state->settings().mode(), InputMode::background);
    EXPECT_EQ(v.header()->statusLabel()->text(), QStringLiteral("Waiting for you"));
    EXPECT_EQ(state->book().tasks().size(), 5u);

    NowCard* card = v.nowCard();
    ASSERT_TRUE(shown(card));
    EXPECT_EQ(card->title()->text(), QStringLiteral("Search for Mira"));
    EXPECT_EQ(card->runningTime()->text(), QStringLiteral("0:06"));
    ASSERT_EQ(card->rows().size(), 5u);
    std::vector<std::optional<QString>> times;
    for (StepRowView* row : card->rows()) times.push_back(row->shown().time);
    EXPECT_EQ(times, (std::vector<std::optional<QString>>{QStringLiteral("0.9 s"), QStringLiteral("1.1 s"),
                                                          QStringLiteral("0.8 s"), QStringLiteral("in 3 s"),
                                                          std::nullopt}));

    // Three of the four finished tasks, newest first.
    const std::vector<RecentRow*>& rows = v.recent()->rows();
    ASSERT_EQ(rows.size(), 3u);
    std::vector<std::string> ids;
    for (RecentRow* row : rows) ids.push_back(row->task().id);
    EXPECT_EQ(ids, (std::vector<std::string>{"8", "7", "6"}));
    EXPECT_EQ(rows[0]->duration(), QStringLiteral("8.4 s"));
    EXPECT_EQ(rows[0]->ago(), QStringLiteral("10 m"));
    EXPECT_EQ(rows[1]->duration(), QStringLiteral("14 s"));
    EXPECT_EQ(rows[1]->ago(), QStringLiteral("2 h"));
    EXPECT_EQ(rows[2]->ago(), QStringLiteral("4 h"));
    EXPECT_EQ(rows[0]->accessibleName(), QStringLiteral("Search for Mira, 8.4 s, 10 m"));
    EXPECT_FALSE(shown(v.recent()->emptyLine()));
}

TEST_F(PopoverTest, DeletingARecentTaskBringsUpTheNextOlder) {
    PopoverView& v = popover();
    popover::showSample(*state, wallClock);
    RecentRow* rename = v.recent()->rows()[1];
    ASSERT_EQ(rename->task().id, "7");
    std::unique_ptr<QMenu> menu = rename->contextMenu();
    ASSERT_EQ(menu->actions().size(), 1);
    QAction* remove = menu->actions().front();
    EXPECT_EQ(remove->text(), QStringLiteral("Delete"));
    EXPECT_FALSE(remove->icon().isNull());
    remove->trigger();

    // Gone at once, without a question, and from the file too.
    EXPECT_TRUE(std::none_of(state->book().tasks().begin(), state->book().tasks().end(),
                             [](const TaskRecord& t) { return t.id == "7"; }));
    EXPECT_TRUE(std::filesystem::exists(historyFile));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const std::vector<RecentRow*>& rows = v.recent()->rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2]->task().id, "5");
    // A stopped task is drawn as a failure.
    EXPECT_EQ(rows[2]->glyphStatus(), StepGlyph::Status::failed);
    EXPECT_EQ(rows[2]->ago(), QStringLiteral("Wed"));
}

TEST_F(PopoverTest, LongRecentTitlesAreCutInTheMiddle) {
    storeKey();
    PopoverView& v = popover();
    ScriptedSession& session = connected();
    const std::string title =
        "Find every invoice from the last quarter in the mail archive and file them in Accounts";
    session.events.task(TaskUpdated{"t1", "active", title, std::nullopt});
    wallClock += 42;
    session.events.task(TaskUpdated{"t1", "done", title, std::nullopt});
    layOut();
    ASSERT_EQ(v.recent()->rows().size(), 1u);
    RecentRow* row = v.recent()->rows()[0];
    EXPECT_EQ(row->duration(), kit::qstring(formatDuration(42)));
    QString shownTitle = row->shownTitle();
    EXPECT_LT(shownTitle.size(), static_cast<qsizetype>(title.size()));
    EXPECT_TRUE(shownTitle.startsWith(QStringLiteral("Find every")));
    EXPECT_TRUE(shownTitle.endsWith(QStringLiteral("Accounts")));
    EXPECT_TRUE(shownTitle.contains(QChar(0x2026)));
    EXPECT_EQ(row->height(), RecentRow::rowHeight);
}

// Symptom guarded against: a long title cut in the middle and then clipped at the
// right edge as well, with no ellipsis where the text stops.
TEST_F(PopoverTest, ALongRecentTitleIsDrawnCutOnceInTheMiddleAndWhole) {
    storeKey();
    PopoverView& v = popover();
    ScriptedSession& session = connected();
    const QString title = QStringLiteral(
        "Find the most obvious button on screen and say what it does. Dry run: do not change anything.");
    session.events.task(TaskUpdated{"t1", "active", title.toStdString(), std::nullopt});
    wallClock += 3;
    session.events.task(TaskUpdated{"t1", "done", title.toStdString(), std::nullopt});
    layOut();
    ASSERT_EQ(v.recent()->rows().size(), 1u);
    RecentRow* row = v.recent()->rows()[0];

    std::vector<test::DrawnText> drawn;
    for (const test::DrawnText& t : test::drawnTexts(*v.window())) {
        if (t.place.endsWith(QStringLiteral("RecentRow.0")) && t.text.startsWith(QStringLiteral("Find")))
            drawn.push_back(t);
    }
    ASSERT_EQ(drawn.size(), 1u) << "the title is drawn in one run";
    const test::DrawnText& shown = drawn[0];
    EXPECT_EQ(shown.text, row->shownTitle());
    EXPECT_EQ(shown.text.count(QChar(0x2026)), 1) << shown.text.toStdString();
    const qsizetype cut = shown.text.indexOf(QChar(0x2026));
    EXPECT_TRUE(title.startsWith(shown.text.left(cut))) << shown.text.toStdString();
    EXPECT_TRUE(title.endsWith(shown.text.mid(cut + 1))) << shown.text.toStdString();
    EXPECT_GT(cut, 0);
    EXPECT_LT(cut, shown.text.size() - 1) << "cut in the middle, not at the end";
    // Whole: inside the row, and clear of the duration drawn after it.
    const QRectF rowBox(row->mapTo(v.window(), QPoint()), row->size());
    EXPECT_LE(shown.box.right(), rowBox.right() + 0.5);
    EXPECT_TRUE(test::cutTexts({shown}).empty()) << ::testing::PrintToString(test::cutTexts({shown}));
    for (const test::DrawnText& t : test::drawnTexts(*v.window())) {
        if (t.place == shown.place && t.text == row->duration()) {
            EXPECT_LE(shown.box.right(), t.box.left()) << "the title runs into the duration";
        }
    }
}

TEST_F(PopoverTest, FooterAndSeeAllGoToTheHost) {
    PopoverView& v = popover();
    v.recent()->seeAllButton()->click();
    v.footer()->historyButton()->click();
    v.footer()->settingsButton()->click();
    v.footer()->quitButton()->click();
    EXPECT_EQ(hostCalls, (std::vector<std::string>{"history", "history", "settings", "quit"}));
    EXPECT_EQ(v.footer()->quitButton()->text(), QStringLiteral("Quit"));
}

}  // namespace
}  // namespace taluvar

namespace taluvar {
namespace {

TEST_F(PopoverTest, AStepOfALongTaskCostsNoMoreThanOneOfItsFirst) {
    writeLater();  // the history is written as the application writes it, later and elsewhere
    AppState& s = make();
    s.settings().setMode(InputMode::dryRun);
    s.book().taskUpdated(TaskUpdated{"long", "active", "Many waits", std::nullopt}, s.effectiveMode());
    popover();
    // In a frame as the panel shows it: a scroll area a screen high.
    PopoverFrame frame(view.get(), kit.context(), 1);
    frame.resize(PopoverFrame::width, 700);
    frame.show();
    // Seconds the state and the open popover take over a run of steps: each
    // a result and its timings, then the repaint they cause.
    auto secondsFor = [&](int from, int to) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = from; i < to; ++i) {
            const std::string id = "c" + std::to_string(i);
            s.book().commandDone(WireCommand(id, "wait 0"), ExecOutcome::done(ExecVia::dryRun, 0));
            s.book().clock(ClockReport{id, 1, 2, 3, 4, 5, 6, 7});
            QApplication::processEvents();
            frame.repaint();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const double first = secondsFor(0, 100);
    (void)secondsFor(100, 1900);
    const double last = secondsFor(1900, 2000);
    view->setParent(nullptr);  // the fixture, not the frame, owns it
    ASSERT_EQ(s.book().tasks()[0].steps.size(), 2000u);
    // Work that grows with the steps before shows as ten times and more here.
    EXPECT_LT(last / first, 4.0) << "first 100 steps " << first << " s, last 100 " << last << " s";
}

}  // namespace
}  // namespace taluvar
