#include "app/history/HistoryView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QtTest/QTest>

#include "app/KitFixture.h"
#include "app/history/HistoryFixture.h"
#include "app/history/HistoryListModel.h"
#include "app/history/SampleTasks.h"
#include "app/history/StepRow.h"
#include "app/history/TaskDetail.h"
#include "app/history/TaskDetailView.h"
#include "app/history/TimingLegend.h"
#include "app/kit/KitLabel.h"
#include "app/kit/SecondaryButton.h"
#include "backends/sim/ManualDispatcher.h"
#include "backends/sim/ManualScheduler.h"

using namespace taluvar;
using taluvar::test::FixedClock;
using taluvar::test::KitFixture;
using taluvar::test::RecordingHistory;
using taluvar::test::task;
using taluvar::test::testNow;

namespace {

// A history window over recorded state, shown on the offscreen screen.
struct Window {
    explicit Window(std::vector<TaskRecord> tasks)
        : history(std::move(tasks)),
          view(history, clock.calendar(), kit.context(), MainTimers(scheduler, mainThread)) {
        view.show();
    }
    std::string shownTitle() const {
        auto* title = view.detail()->titleLabel();
        return title ? title->text().toStdString() : std::string();
    }
    void pick(const std::string& id) {
        view.listView()->selectionModel()->setCurrentIndex(view.listModel()->indexOf(id),
                                                           QItemSelectionModel::ClearAndSelect);
    }
    // The clock and the timers move on together.
    void wait(std::chrono::milliseconds by) {
        clock.now += std::chrono::duration<double>(by).count();
        scheduler->advance(by);
        mainThread->runPending();
    }
    [[nodiscard]] std::string listedDuration(const std::string& id) const {
        return view.listModel()->indexOf(id).data(HistoryListModel::DurationRole).toString().toStdString();
    }
    void pressKey(Qt::Key key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(view.listView(), &press);
    }

    KitFixture kit;
    FixedClock clock;
    std::shared_ptr<sim::ManualScheduler> scheduler = std::make_shared<sim::ManualScheduler>();
    std::shared_ptr<sim::ManualDispatcher> mainThread = std::make_shared<sim::ManualDispatcher>();
    RecordingHistory history;
    HistoryView view;
};

TaskRecord withSteps(TaskRecord t, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        Step s;
        s.id = "s" + std::to_string(i);
        s.line = "click " + std::to_string(i) + " 1";
        s.text = "Clicked";
        s.ok = i % 2 == 0;
        s.think = 100.0 * static_cast<double>(i + 1);
        t.steps.push_back(s);
    }
    return t;
}

}  // namespace

TEST(HistoryView, EmptyHistory) {
    Window w({});
    EXPECT_EQ(w.view.listModel()->rowCount(), 0);
    EXPECT_FALSE(w.view.clearButton()->isVisibleTo(&w.view));
    ASSERT_NE(w.view.detail()->emptyLabel(), nullptr);
    EXPECT_EQ(w.view.detail()->emptyLabel()->text(), QStringLiteral("No tasks yet"));
    EXPECT_FALSE(w.view.list().selection());
    EXPECT_EQ(w.view.windowTitle(), QStringLiteral("History"));
    EXPECT_EQ(w.view.minimumSize(), QSize(780, 520));
    EXPECT_EQ(w.view.searchField()->placeholderText(), QStringLiteral("Search tasks"));
}

TEST(HistoryView, SampleTasksInTheirGroups) {
    Window w(sampleTasks(testNow));
    // The stopped task started 25 hours ago, before today's midnight.
    EXPECT_EQ(w.view.listModel()->headers(), (std::vector<std::string>{"Today", "Yesterday"}));
    EXPECT_EQ(w.view.listModel()->ids(), (std::vector<std::string>{"9", "8", "7", "6", "5"}));
    EXPECT_TRUE(w.view.clearButton()->isVisibleTo(&w.view));
    // Shown: the newest finished task, selected in the list.
    EXPECT_EQ(w.view.list().selection(), "8");
    EXPECT_EQ(w.view.listView()->selectionModel()->selectedIndexes().front(),
              w.view.listModel()->indexOf("8"));
    EXPECT_EQ(w.shownTitle(), "Search for Mira");
    const TaskDetailView& detail = *w.view.detail();
    EXPECT_EQ(detail.stepRows().size(), 4u);
    EXPECT_EQ(detail.dividerCount(), 3);
    EXPECT_NE(detail.notesLabel(), nullptr);
    ASSERT_NE(detail.legend(), nullptr);
    // The painted key names its entries for screen readers.
    EXPECT_EQ(detail.legend()->accessibleName(),
              QStringLiteral("See, Send, Think, Act, App, Check, Waited for you"));
    EXPECT_NE(detail.deleteButton(), nullptr);
    EXPECT_EQ(
        detail.metaLabel()->text(),
        QStringLiteral("Today 3:31 PM \u00B7 Background \u00B7 4 actions \u00B7 8.4 s, 3.0 s of it waiting "
                       "for you"));
    const HistoryList::Row* running = w.view.listModel()->row(1);
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->id, "9");
    EXPECT_EQ(running->duration, "6.0 s");
    EXPECT_EQ(w.view.listModel()->index(1).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("Search for Mira, 3:41 PM, 6.0 s"));
    EXPECT_FALSE(w.view.listModel()->flags(w.view.listModel()->index(0)).testFlag(Qt::ItemIsSelectable));
}

// Symptom guarded against: a running task's time in the list and the summary
// line standing still until the task list changes.
TEST(HistoryView, ARunningTasksTimeCountsOnWhileTheWindowIsShown) {
    Window w({task("run", "Search for Mira", "active", testNow - 5),
              task("old", "Rename the deck", "done", testNow - 100, testNow - 90)});
    w.pick("run");
    ASSERT_EQ(w.view.detail()->task()->id, "run");
    EXPECT_EQ(w.listedDuration("run"), "5.0 s");
    EXPECT_TRUE(w.view.detail()->metaLabel()->text().endsWith(QStringLiteral(" 5.0 s")));

    for (int tick = 1; tick <= 8; ++tick) w.wait(HistoryView::runningTick);
    EXPECT_EQ(w.listedDuration("run"), "7.0 s");
    EXPECT_EQ(w.view.listModel()->indexOf("run").data(Qt::AccessibleTextRole).toString().toStdString(),
              "Search for Mira, 3:41 PM, 7.0 s");
    EXPECT_TRUE(w.view.detail()->metaLabel()->text().endsWith(QStringLiteral(" 7.0 s")))
        << w.view.detail()->metaLabel()->text().toStdString();
    EXPECT_EQ(w.listedDuration("old"), "10 s");

    // Hidden, the window does no work; shown again, it is up to date and counts on.
    w.view.hide();
    w.wait(std::chrono::seconds(2));
    EXPECT_EQ(w.listedDuration("run"), "7.0 s");
    w.view.show();
    EXPECT_EQ(w.listedDuration("run"), "9.0 s");
    w.wait(std::chrono::milliseconds(500));
    EXPECT_EQ(w.listedDuration("run"), "9.5 s");

    // Once nothing runs, the timers stop.
    w.history.records()[0].state = "done";
    w.history.records()[0].ended = w.clock.now;
    w.view.refresh();
    w.wait(HistoryView::runningTick);
    EXPECT_EQ(w.scheduler->pendingTimers(), 0u);
    EXPECT_EQ(w.listedDuration("run"), "9.5 s");
}

TEST(HistoryView, PickingARowShowsItsTask) {
    Window w(sampleTasks(testNow));
    w.pick("9");
    EXPECT_EQ(w.view.list().selection(), "9");
    const TaskDetailView& detail = *w.view.detail();
    EXPECT_EQ(detail.stepRows().size(), 5u);
    // A running task can be replayed and copied but not deleted.
    EXPECT_EQ(detail.deleteButton(), nullptr);
    EXPECT_NE(detail.replayButton(), nullptr);
    EXPECT_NE(detail.copyButton(), nullptr);
    EXPECT_EQ(detail.notesLabel(), nullptr);
    w.pick("7");
    EXPECT_EQ(w.shownTitle(), "Rename the Q4 deck in Files");
    EXPECT_TRUE(w.view.detail()->stepRows().empty());
    EXPECT_EQ(w.view.detail()->dividerCount(), 0);
    EXPECT_NE(w.view.detail()->legend(), nullptr);
}

TEST(HistoryView, SearchFiltersTheListButNotTheDetail) {
    Window w(sampleTasks(testNow));
    w.view.searchField()->setText(QStringLiteral("INVOICE"));
    EXPECT_EQ(w.view.listModel()->ids(), std::vector<std::string>{"6"});
    EXPECT_EQ(w.view.listModel()->headers(), std::vector<std::string>{"Today"});
    EXPECT_EQ(w.shownTitle(), "Search for Mira");
    w.view.searchField()->setText(QStringLiteral("no such task"));
    EXPECT_EQ(w.view.listModel()->rowCount(), 0);
    EXPECT_EQ(w.shownTitle(), "Search for Mira");
    EXPECT_EQ(w.view.list().selection(), "8");
    w.view.searchField()->clear();
    EXPECT_EQ(w.view.listModel()->ids().size(), 5u);
    EXPECT_EQ(w.view.listView()->selectionModel()->selectedIndexes().front(),
              w.view.listModel()->indexOf("8"));
}

TEST(HistoryView, OnlyFinishedTasksCanBeDeleted) {
    Window w(sampleTasks(testNow));
    EXPECT_EQ(w.view.contextMenu("9"), nullptr);
    auto menu = w.view.contextMenu("7");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("Delete"));
    EXPECT_FALSE(menu->actions().front()->icon().isNull());
    menu->actions().front()->trigger();
    EXPECT_EQ(w.history.calls, std::vector<std::string>{"delete 7"});
    EXPECT_EQ(w.view.listModel()->ids(), (std::vector<std::string>{"9", "8", "6", "5"}));
    EXPECT_EQ(w.view.list().selection(), "8");  // another task went: the selection stays

    // The Delete key does nothing while a running task is selected.
    w.pick("9");
    w.pressKey(Qt::Key_Delete);
    EXPECT_EQ(w.history.calls.size(), 1u);
    w.pick("8");
    w.pressKey(Qt::Key_Backspace);
    EXPECT_EQ(w.history.calls.back(), "delete 8");
    EXPECT_EQ(w.view.list().selection(), "6");
    EXPECT_EQ(w.shownTitle(), "Find the Halvorsen invoice in Mail");

    // The detail's own Delete button.
    w.view.detail()->deleteButton()->click();
    EXPECT_EQ(w.history.calls.back(), "delete 6");
    EXPECT_EQ(w.view.list().selection(), "5");
    // The old page goes once its click is handled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w.view.detail()->deleteButton()->text(), QStringLiteral("Delete"));
}

TEST(HistoryView, ClearingAsksFirstAndKeepsRunningTasks) {
    Window w(sampleTasks(testNow));
    w.view.clearButton()->click();
    ASSERT_NE(w.view.clearAlert(), nullptr);
    EXPECT_TRUE(w.view.list().confirmClear());
    EXPECT_EQ(w.view.clearAlert()->text(), QStringLiteral("Clear task history?"));
    EXPECT_EQ(w.view.clearAlert()->informativeText(),
              QStringLiteral("This removes all finished tasks from History on this computer."));
    auto button = [&](const QString& text) -> QAbstractButton* {
        for (auto* b : w.view.clearAlert()->buttons())
            if (b->text() == text) return b;
        return nullptr;
    };
    ASSERT_NE(button(QStringLiteral("Cancel")), nullptr);
    button(QStringLiteral("Cancel"))->click();
    EXPECT_FALSE(w.view.list().confirmClear());
    EXPECT_TRUE(w.history.calls.empty());
    EXPECT_EQ(w.view.clearAlert(), nullptr);

    w.view.clearButton()->click();
    ASSERT_NE(button(QStringLiteral("Clear history")), nullptr);
    button(QStringLiteral("Clear history"))->click();
    EXPECT_FALSE(w.view.list().confirmClear());
    EXPECT_EQ(w.history.calls, std::vector<std::string>{"clear"});
    EXPECT_EQ(w.view.listModel()->ids(), std::vector<std::string>{"9"});
    EXPECT_EQ(w.view.list().selection(), "9");
    EXPECT_FALSE(w.view.clearButton()->isVisibleTo(&w.view));
}

TEST(HistoryView, OnlyRunningTasks) {
    Window w({task("2", "Running", "active", testNow - 3), task("1", "Also running", "active", testNow - 9)});
    EXPECT_FALSE(w.view.clearButton()->isVisibleTo(&w.view));
    EXPECT_EQ(w.view.list().selection(), "2");
    w.pressKey(Qt::Key_Delete);
    EXPECT_TRUE(w.history.calls.empty());
}

TEST(HistoryView, ReplayAsksAgainInDryRun) {
    Window w(sampleTasks(testNow));
    w.pick("9");
    w.view.detail()->replayButton()->click();
    EXPECT_EQ(w.history.calls, (std::vector<std::string>{"mode dry-run", "ask Search for Mira (popover)"}));
}

TEST(HistoryView, CopyLogReplacesTheClipboard) {
    Window w(sampleTasks(testNow));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    w.view.detail()->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("click 712 116\t1.14 s\ntype \"Mira\"\t0.84 s\nclick 852 116\t4.02 s\n"
                             "inspect \"results for Mira\"\t0.46 s"));
    w.pick("7");
    w.view.detail()->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
}

TEST(HistoryView, StepRowsOfTheDetail) {
    TaskRecord t = withSteps(task("1", "Steps", "done", testNow - 60, testNow), 3);
    t.steps.push_back(
        Step{"bare", "wait 10", "Waited 10 ms", Step::Status::done, true, "", {}, {}, {}, {}, {}, {}, {}});
    t.steps[1].act = 200;
    t.steps[1].waitedMs = 1500;
    t.notes = {"First note.", "Second note."};
    Window w({t});
    const auto& rows = w.view.detail()->stepRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(w.view.detail()->dividerCount(), 3);
    EXPECT_EQ(w.view.detail()->notesLabel()->text(), QStringLiteral("First note. Second note."));
    EXPECT_TRUE(w.view.detail()->notesLabel()->wordWrap());

    // A step without timings: no bar, zero total, every clock at 0 ms.
    const StepRow& bare = *rows[3];
    EXPECT_EQ(bare.timingTooltip(),
              QStringLiteral("See 0 ms  Send 0 ms  Think 0 ms  Act 0 ms  App 0 ms  Check 0 ms"));
    EXPECT_EQ(bare.accessibleName(),
              QStringLiteral("Action 4, Waited 10 ms, 0.0 seconds: think 0 milliseconds, act 0"));
    EXPECT_TRUE(bare.layout().waited.isNull());

    const StepRow& waited = *rows[1];
    EXPECT_FALSE(waited.layout().waited.isNull());
    StepRow::Layout l = waited.layout();
    EXPECT_EQ(l.number.left(), 0);
    EXPECT_EQ(l.number.width(), 16);
    EXPECT_GE(l.text.width(), 130);
    EXPECT_EQ(l.bar.width(), 180);
    EXPECT_EQ(l.bar.height(), 10);
    EXPECT_EQ(l.total.right(), waited.width());
    EXPECT_EQ(l.total.width(), 52);
    EXPECT_EQ(l.mark.left(), l.text.right() + 10);
    EXPECT_EQ(l.timing.left(), l.mark.right() + 10);

    // The waited step's bar shows the hatch: its pixels turn orange.
    QImage image = test::rendered(const_cast<StepRow&>(waited));
    auto segments = TaskDetail::segments(waited.step(), TaskDetail::scale(t));
    ASSERT_FALSE(segments.empty());
    ASSERT_TRUE(segments.back().hatched);
    QPointF inHatch(l.bar.left() + segments.back().x + segments.back().width / 2, l.bar.center().y());
    QColor c = QColor::fromRgba(image.pixel(inHatch.toPoint()));
    EXPECT_GT(c.red(), c.blue() + 80) << c.name().toStdString();
}

TEST(HistoryView, TextsFromTheBrainStayPlain) {
    TaskRecord t = withSteps(task("1", "<b>bold</b> &amp; <i>co</i>", "done", testNow - 60, testNow), 1);
    t.notes = {"<a href='x'>link</a>"};
    Window w({t});
    EXPECT_EQ(w.view.detail()->titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(w.shownTitle(), "<b>bold</b> &amp; <i>co</i>");
    EXPECT_EQ(w.view.detail()->notesLabel()->textFormat(), Qt::PlainText);
}

TEST(HistoryView, ARunningTaskShowsALongerDurationLater) {
    Window w({task("1", "Running", "active", testNow - 6)});
    EXPECT_EQ(w.view.listModel()->row(1)->duration, "6.0 s");
    w.clock.now += 600;
    w.view.refresh();
    EXPECT_EQ(w.view.listModel()->row(1)->duration, "10 min");
    EXPECT_TRUE(w.view.detail()->metaLabel()->text().endsWith(QStringLiteral("606.0 s")));
}
