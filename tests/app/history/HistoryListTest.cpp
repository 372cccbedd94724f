#include "app/history/HistoryList.h"

#include <gtest/gtest.h>

#include "app/history/HistoryFixture.h"

using namespace taluvar;
using taluvar::test::FixedClock;
using taluvar::test::ids;
using taluvar::test::localTime;
using taluvar::test::RecordingHistory;
using taluvar::test::task;
using taluvar::test::testNow;

namespace {

std::vector<std::string> groupNames(const std::vector<HistoryList::Group>& groups) {
    std::vector<std::string> names;
    for (const auto& g : groups) names.push_back(g.name);
    return names;
}

}  // namespace

TEST(HistoryList, SearchIgnoresCaseButNotSpaces) {
    std::vector<TaskRecord> tasks{task("3", "Rename the Q4 deck", "done", testNow),
                                  task("2", "Search for Mira", "done", testNow),
                                  task("1", "Calibrate", "stopped", testNow)};
    struct Case {
        std::string query;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {"", {"3", "2", "1"}}, {"MIRA", {"2"}},        {"q4 DE", {"3"}}, {" ", {"3", "2"}}, {"  ", {}},
        {"mira ", {}},         {"e", {"3", "2", "1"}}, {"nothing", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(HistoryList::filtered(tasks, c.query)), c.ids) << '"' << c.query << '"';
}

TEST(HistoryList, GroupsByTheDayEachTaskStarted) {
    FixedClock clock;
    auto calendar = clock.calendar();
    std::vector<TaskRecord> tasks{
        task("6", "running", "active", testNow - 6),
        task("5", "this morning", "done", localTime(2026, 3, 12, 0, 0, 1)),
        // Started just before midnight yesterday and ended today: still yesterday's.
        task("4", "overnight", "done", localTime(2026, 3, 11, 23, 59), localTime(2026, 3, 12, 0, 10)),
        task("3", "yesterday morning", "stopped", localTime(2026, 3, 11, 0, 0)),
        task("2", "two days ago", "done", localTime(2026, 3, 10, 23, 59, 59)),
        task("1", "last year", "done", localTime(2025, 3, 12, 15, 41)),
    };
    auto groups = HistoryList::groups(tasks, calendar);
    ASSERT_EQ(groupNames(groups), (std::vector<std::string>{"Today", "Yesterday", "Earlier"}));
    EXPECT_EQ(ids(groups[0].tasks), (std::vector<std::string>{"6", "5"}));
    EXPECT_EQ(ids(groups[1].tasks), (std::vector<std::string>{"4", "3"}));
    EXPECT_EQ(ids(groups[2].tasks), (std::vector<std::string>{"2", "1"}));

    // Empty groups have no header at all.
    std::vector<TaskRecord> old{task("2", "a", "done", localTime(2026, 3, 1, 9, 0)),
                                task("1", "b", "done", localTime(2026, 2, 1, 9, 0))};
    EXPECT_EQ(groupNames(HistoryList::groups(old, calendar)), (std::vector<std::string>{"Earlier"}));
    EXPECT_TRUE(HistoryList::groups({}, calendar).empty());
}

TEST(HistoryList, ShownTaskFallsBackFromTheSelection) {
    RecordingHistory history({task("3", "running", "active", testNow), task("2", "done", "done", testNow),
                              task("1", "older", "done", testNow)});
    HistoryList list(history);
    EXPECT_EQ(list.shownTask()->id, "2");  // no selection: newest finished
    list.setSelection("1");
    EXPECT_EQ(list.shownTask()->id, "1");
    list.setSelection("gone");
    EXPECT_EQ(list.shownTask()->id, "2");
    // The search never hides the shown task.
    list.setSelection("1");
    list.setQuery("running");
    EXPECT_EQ(ids(list.filtered()), (std::vector<std::string>{"3"}));
    EXPECT_EQ(list.shownTask()->id, "1");

    RecordingHistory onlyRunning({task("2", "a", "active", testNow), task("1", "b", "active", testNow)});
    HistoryList running(onlyRunning);
    EXPECT_EQ(running.shownTask()->id, "2");
    EXPECT_FALSE(running.showsClearButton());

    RecordingHistory empty;
    HistoryList none(empty);
    EXPECT_FALSE(none.shownTask());
    EXPECT_FALSE(none.showsClearButton());
    none.startSelection();
    EXPECT_FALSE(none.selection());
}

TEST(HistoryList, StartSelectionKeepsAChoiceAndOtherwisePrefersFinished) {
    RecordingHistory history({task("3", "running", "active", testNow),
                              task("2", "stopped", "stopped", testNow), task("1", "done", "done", testNow)});
    HistoryList list(history);
    list.startSelection();
    EXPECT_EQ(list.selection(), "2");
    list.setSelection("3");
    list.startSelection();
    EXPECT_EQ(list.selection(), "3");

    RecordingHistory onlyRunning({task("9", "a", "active", testNow)});
    HistoryList running(onlyRunning);
    running.startSelection();
    EXPECT_EQ(running.selection(), "9");
}

TEST(HistoryList, RemovingTheSelectedTaskMovesTheSelection) {
    struct Case {
        const char* what;
        std::vector<TaskRecord> tasks;
        std::optional<std::string> selected;
        std::string removed;
        std::optional<std::string> after;
    };
    const Case cases[] = {
        {"to the newest finished task left",
         {task("4", "r", "active", testNow), task("3", "a", "done", testNow),
          task("2", "b", "done", testNow)},
         "3",
         "3",
         "2"},
        {"to the newest task when only running ones are left",
         {task("4", "r", "active", testNow), task("3", "a", "done", testNow)},
         "3",
         "3",
         "4"},
        {"to none when nothing is left", {task("3", "a", "done", testNow)}, "3", "3", std::nullopt},
        {"not when another task goes",
         {task("4", "a", "done", testNow), task("3", "b", "done", testNow), task("2", "c", "done", testNow)},
         "2",
         "4",
         "2"},
        {"not when nothing was selected",
         {task("3", "a", "done", testNow), task("2", "b", "done", testNow)},
         std::nullopt,
         "3",
         std::nullopt},
    };
    for (const auto& c : cases) {
        RecordingHistory history(c.tasks);
        HistoryList list(history);
        list.setSelection(c.selected);
        list.removeTask(c.removed);
        EXPECT_EQ(list.selection(), c.after) << c.what;
        EXPECT_EQ(history.calls, std::vector<std::string>{"delete " + c.removed}) << c.what;
    }
}

TEST(HistoryList, DeleteCommandSparesRunningTasksOnly) {
    RecordingHistory history({task("3", "r", "active", testNow), task("2", "a", "done", testNow)});
    HistoryList list(history);
    list.deleteCommand();  // nothing selected
    list.setSelection("3");
    list.deleteCommand();  // running
    EXPECT_TRUE(history.calls.empty());
    EXPECT_EQ(history.saves, 0);

    // A selection whose task is gone still deletes: the file is written again.
    list.setSelection("gone");
    list.deleteCommand();
    EXPECT_EQ(history.calls, std::vector<std::string>{"delete gone"});
    EXPECT_EQ(history.saves, 1);
    EXPECT_EQ(ids(history.tasks()), (std::vector<std::string>{"3", "2"}));
    EXPECT_EQ(list.selection(), "2");

    list.deleteCommand();
    EXPECT_EQ(ids(history.tasks()), std::vector<std::string>{"3"});
    EXPECT_EQ(list.selection(), "3");
}

TEST(HistoryList, ConfirmedClearKeepsRunningTasksAndSelectsTheFirst) {
    RecordingHistory history({task("4", "r1", "active", testNow), task("3", "a", "done", testNow),
                              task("2", "r2", "active", testNow), task("1", "b", "stopped", testNow)});
    HistoryList list(history);
    list.setSelection("3");
    list.setConfirmClear(true);
    EXPECT_TRUE(list.confirmClear());
    list.confirmedClear();
    EXPECT_EQ(ids(history.tasks()), (std::vector<std::string>{"4", "2"}));
    EXPECT_EQ(list.selection(), "4");
    EXPECT_EQ(history.saves, 1);

    RecordingHistory finished({task("1", "b", "done", testNow)});
    HistoryList cleared(finished);
    cleared.setSelection("1");
    cleared.confirmedClear();
    EXPECT_FALSE(cleared.selection());
}

TEST(HistoryList, RowsShowGlyphStartTimeAndDuration) {
    FixedClock clock;
    auto calendar = clock.calendar();
    struct Case {
        std::string state;
        Step::Status glyph;
        bool deletable;
    };
    const Case cases[] = {{"active", Step::Status::active, false},
                          {"done", Step::Status::done, true},
                          {"stopped", Step::Status::failed, true},
                          {"refused", Step::Status::failed, true},
                          {"Done", Step::Status::failed, true}};
    for (const auto& c : cases) {
        auto row = HistoryList::row(task("1", "t", c.state, testNow - 5, testNow), calendar);
        EXPECT_EQ(row.glyph, c.glyph) << c.state;
        EXPECT_EQ(row.deletable, c.deletable) << c.state;
    }

    auto done = HistoryList::row(task("1", "Search for Mira", "done", localTime(2026, 3, 12, 15, 30),
                                      localTime(2026, 3, 12, 15, 30, 8.4)),
                                 calendar);
    EXPECT_EQ(done.startTime, "3:30 PM");
    EXPECT_EQ(done.duration, "8.4 s");
    EXPECT_EQ(done.accessibleText, "Search for Mira, 3:30 PM, 8.4 s");

    // A running task's duration runs to the present moment.
    TaskRecord running = task("2", "r", "active", testNow - 6);
    EXPECT_EQ(HistoryList::row(running, calendar).duration, "6.0 s");
    clock.now += 90;
    EXPECT_EQ(HistoryList::row(running, calendar).duration, "2 min");
}

TEST(TaskCalendar, DatesInTheLocaleAndZoneGiven) {
    FixedClock clock;
    double start = localTime(2026, 3, 2, 9, 5);
    EXPECT_EQ(clock.calendar().dayAndMonth(start), "Mar 2");
    EXPECT_EQ(clock.calendar(QLocale(QLocale::English, QLocale::UnitedKingdom)).dayAndMonth(start), "2 Mar");
    EXPECT_EQ(clock.calendar(QLocale(QLocale::German, QLocale::Germany)).dayAndMonth(start), "2. März");
    EXPECT_EQ(clock.calendar(QLocale(QLocale::Japanese, QLocale::Japan)).dayAndMonth(start), "3月2日");
    EXPECT_EQ(clock.calendar(QLocale(QLocale::German, QLocale::Germany)).shortTime(start), "09:05");
    EXPECT_EQ(clock.calendar().shortTime(start), "9:05 AM");
    // Midnight in the test zone is 05:00 UTC: the day changes there, not at UTC's midnight.
    EXPECT_EQ(clock.calendar().day(localTime(2026, 3, 12, 0, 0)), TaskCalendar::Day::today);
    EXPECT_EQ(clock.calendar().day(localTime(2026, 3, 11, 23, 59, 59)), TaskCalendar::Day::yesterday);
}
