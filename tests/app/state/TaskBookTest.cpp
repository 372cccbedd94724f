// The task book: the brain's task reports, results and timings as records, and their history file.
#include "app/state/TaskBook.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "backends/sim/ManualDispatcher.h"
#include "support/TemporaryFolder.h"

namespace taluvar {
namespace {

using test::TemporaryFolder;

ExecOutcome outcome(bool ok, ExecVia via) {
    return ok ? ExecOutcome::done(via, 0) : ExecOutcome::failed(ExecErrorCode::openFailed, via);
}

// One book over a history file in a temporary folder, a manual clock and a
// background and main thread run by hand, counting the changes it signals.
class TaskBookTest : public ::testing::Test {
  protected:
    TemporaryFolder folder;
    std::filesystem::path historyFile = folder / "data/Noravel/history.json";
    double wallClock = 1000;
    int changes = 0;
    std::vector<std::string> logged;
    std::vector<std::function<void()>> backgroundWork;
    std::shared_ptr<sim::ManualDispatcher> mainThread = std::make_shared<sim::ManualDispatcher>();
    std::unique_ptr<TaskBook> book;

    // A book that has read the history file.
    TaskBook& make() {
        book = std::make_unique<TaskBook>(TaskBook::Services{
            historyFile,
            {},
            [this](const std::string& line) { logged.push_back(line); },
            [this] { return wallClock; },
            [this] { ++changes; },
            [this](std::function<void()> work) { backgroundWork.push_back(std::move(work)); },
            mainThread,
        });
        book->loadHistory();
        return *book;
    }
    void report(const TaskUpdated& update, InputMode mode = InputMode::dryRun) {
        book->taskUpdated(update, mode);
    }
    [[nodiscard]] std::vector<TaskRecord> onDisk() const {
        return HistoryStore(historyFile, nullptr).load().tasks;
    }
    // The background's work, then what it posted to the main thread.
    void runBackground() {
        auto work = std::exchange(backgroundWork, {});
        for (auto& w : work) w();
        mainThread->runPending();
    }
};

TEST_F(TaskBookTest, TaskUpdatesMakeAndUpdateRecordsAndAreSaved) {
    TaskBook& b = make();
    wallClock = 100;
    report(TaskUpdated{"t1", "active", "Open Files", std::vector<std::string>{"first"}});
    ASSERT_EQ(b.tasks().size(), 1u);
    TaskRecord t = b.tasks()[0];
    EXPECT_EQ(t, (TaskRecord{"t1", "Open Files", "active", 100, std::nullopt, "dry-run", {"first"}, {}}));
    EXPECT_EQ(onDisk(), b.tasks());
    EXPECT_EQ(changes, 1);

    // A later update without notes keeps them; the title follows.
    wallClock = 105;
    report(TaskUpdated{"t1", "active", "Open the Files window", std::nullopt});
    EXPECT_EQ(b.tasks()[0].notes, std::vector<std::string>{"first"});
    EXPECT_EQ(b.tasks()[0].title, "Open the Files window");
    // A new task goes in front, in the mode it was first heard of in.
    report(TaskUpdated{"t2", "active", "Second", std::vector<std::string>{}}, InputMode::drive);
    EXPECT_EQ(b.tasks()[0].id, "t2");
    EXPECT_EQ(b.tasks()[0].mode, "drive");

    // Done stamps the end once.
    wallClock = 110;
    report(TaskUpdated{"t1", "done", "Open the Files window", std::vector<std::string>{"a", "b"}});
    EXPECT_EQ(b.tasks()[1].ended, 110);
    EXPECT_EQ(b.tasks()[1].notes, (std::vector<std::string>{"a", "b"}));
    wallClock = 120;
    report(TaskUpdated{"t1", "done", "Open the Files window", std::nullopt});
    EXPECT_EQ(b.tasks()[1].ended, 110);
    EXPECT_EQ(b.tasks()[1].mode, "dry-run");
    EXPECT_EQ(onDisk(), b.tasks());
    EXPECT_EQ(changes, 5);
}

TEST_F(TaskBookTest, AHostileBrainsTasksAreKeptToABoundedTitleNotesAndCount) {
    TaskBook& b = make();
    const std::string huge(100 * 1024, 'T');
    const std::vector<std::string> manyNotes(10000, std::string(50000, 'n'));
    report(TaskUpdated{"t-active", "active", huge, manyNotes});
    ASSERT_EQ(b.tasks().size(), 1u);
    EXPECT_EQ(b.tasks()[0].title, std::string(300, 'T'));
    ASSERT_EQ(b.tasks()[0].notes.size(), 50u);
    EXPECT_EQ(b.tasks()[0].notes[0], std::string(2000, 'n'));
    report(TaskUpdated{"t-active", "active", "x" + huge, manyNotes});
    EXPECT_EQ(b.tasks()[0].title, "x" + std::string(299, 'T'));
    EXPECT_EQ(b.tasks()[0].notes.size(), 50u);

    // Finished tasks beyond what the history file keeps leave memory too,
    // oldest first; the running task stays however old it is.
    for (int i = 0; i < 300; ++i) report(TaskUpdated{"t" + std::to_string(i), "done", "T", std::nullopt});
    EXPECT_EQ(b.tasks().size(), HistoryStore::maxRecords);
    EXPECT_EQ(b.tasks().front().id, "t299");
    EXPECT_EQ(b.tasks().back().id, "t-active");
    EXPECT_EQ(b.tasks()[b.tasks().size() - 2].id, "t101");
}

TEST_F(TaskBookTest, ATaskFirstHeardOfWhenItHasEndedGetsItsEndTime) {
    TaskBook& b = make();
    wallClock = 50;
    report(TaskUpdated{"t1", "done", "Quick", std::nullopt});
    report(TaskUpdated{"t2", "stopped", "Stopped at once", std::nullopt});
    report(TaskUpdated{"t3", "queued", "Not yet", std::nullopt});
    EXPECT_EQ(b.tasks()[2].ended, 50);
    EXPECT_EQ(b.tasks()[1].ended, 50);
    EXPECT_FALSE(b.tasks()[0].ended);
    wallClock = 60;
    report(TaskUpdated{"t1", "done", "Quick", std::nullopt});
    EXPECT_EQ(b.tasks()[2].ended, 50);
}

// The brain may take up a task it has reported finished; its steps then run past the first end.
TEST_F(TaskBookTest, ATasksTimeNeverFallsShortOfItsStepsWhenItRunsAgainAfterEnding) {
    TaskBook& b = make();
    auto step = [&](const std::string& id, double ms) {
        b.commandDone(WireCommand(id, "wait 10"), outcome(true, ExecVia::noop));
        b.clock(ClockReport{id, std::nullopt, ms, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
        wallClock += ms / 1000;
    };
    wallClock = 100;
    report(TaskUpdated{"t1", "active", "Task", std::nullopt});
    step("c1", 300);
    report(TaskUpdated{"t1", "done", "Task", std::nullopt});
    wallClock = 200;
    report(TaskUpdated{"t1", "active", "Task", std::nullopt});
    EXPECT_FALSE(b.tasks()[0].ended);
    step("c2", 400);
    step("c3", 500);
    report(TaskUpdated{"t1", "done", "Task", std::nullopt});

    for (const TaskRecord& task : {b.tasks()[0], onDisk().at(0)}) {
        ASSERT_TRUE(task.ended);
        double stepsMs = 0;
        for (const Step& st : task.steps) stepsMs += st.totalMs();
        EXPECT_EQ(task.steps.size(), 3u);
        EXPECT_GE((*task.ended - task.started) * 1000, stepsMs);
    }
}

TEST_F(TaskBookTest, StoppingEndsTheRunningTasksAndWritesOnlyWhenOneRan) {
    TaskBook& b = make();
    b.stopActiveTasks(5);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(std::filesystem::exists(historyFile));

    wallClock = 10;
    report(TaskUpdated{"t1", "active", "Long", std::nullopt});
    report(TaskUpdated{"t0", "done", "Earlier", std::nullopt});
    report(TaskUpdated{"t2", "active", "Also", std::nullopt});
    changes = 0;
    b.stopActiveTasks(25);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(b.tasks()[0].state, "stopped");
    EXPECT_EQ(b.tasks()[0].ended, 25);
    EXPECT_EQ(b.tasks()[1].state, "done");
    EXPECT_EQ(b.tasks()[1].ended, 10);
    EXPECT_EQ(b.tasks()[2].state, "stopped");
    EXPECT_EQ(b.tasks()[2].ended, 25);
    EXPECT_FALSE(b.current());
    EXPECT_EQ(onDisk(), b.tasks());

    // Nothing left running: nothing to say or write.
    std::filesystem::remove(historyFile);
    b.stopActiveTasks(30);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(std::filesystem::exists(historyFile));
}

TEST_F(TaskBookTest, CommandResultsBecomeStepsOfTheActiveTask) {
    TaskBook& b = make();
    b.commandDone(WireCommand("c0", "click 1 2"), outcome(true, ExecVia::dryRun));  // no task: dropped
    EXPECT_EQ(changes, 0);
    report(TaskUpdated{"t1", "active", "Task", std::nullopt});
    const std::string before = TemporaryFolder::read(historyFile);
    b.commandDone(WireCommand("c1", "click 10 20"), outcome(true, ExecVia::dryRun));
    b.commandDone(WireCommand("c2", "type hello"), outcome(false, ExecVia::hidEvents));
    EXPECT_EQ(changes, 3);
    ASSERT_EQ(b.tasks()[0].steps.size(), 2u);
    const Step& first = b.tasks()[0].steps[0];
    EXPECT_EQ(first.text, "Clicked");
    EXPECT_EQ(first.status, Step::Status::done);
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(first.via, "dry-run");
    EXPECT_EQ(b.tasks()[0].steps[1].status, Step::Status::failed);
    EXPECT_EQ(b.tasks()[0].steps[1].text, "Typed “hello”");
    // Not saved until the next update or timing.
    EXPECT_EQ(TemporaryFolder::read(historyFile), before);

    // A second result for the same command replaces its step.
    wallClock = 1000;
    b.confirmationStarted("c1");
    wallClock = 1002.5;
    b.commandDone(WireCommand("c1", "click 10 20"), outcome(false, ExecVia::axPress));
    ASSERT_EQ(b.tasks()[0].steps.size(), 2u);
    EXPECT_EQ(b.tasks()[0].steps[0].via, "ax-press");
    EXPECT_EQ(b.tasks()[0].steps[0].waitedMs, 2500);
    EXPECT_FALSE(b.tasks()[0].steps[1].waitedMs);
}

TEST_F(TaskBookTest, TimingReportsFillTheNewestMatchingStep) {
    TaskBook& b = make();
    report(TaskUpdated{"old", "active", "Old", std::nullopt});
    b.commandDone(WireCommand("c1", "click 1 2"), outcome(true, ExecVia::dryRun));
    report(TaskUpdated{"old", "done", "Old", std::nullopt});
    report(TaskUpdated{"new", "active", "New", std::nullopt});
    b.commandDone(WireCommand("c1", "click 1 2"), outcome(true, ExecVia::dryRun));

    b.clock(ClockReport{"c1", 10, 20, 30, 99, 40, 50, 60});
    const Step& newer = b.tasks()[0].steps[0];
    EXPECT_EQ(newer.see, 10);
    EXPECT_EQ(newer.send, 20);
    EXPECT_EQ(newer.think, 30);
    EXPECT_EQ(newer.act, 40);
    EXPECT_EQ(newer.app, 50);
    EXPECT_EQ(newer.check, 60);
    EXPECT_EQ(newer.totalMs(), 210);
    EXPECT_FALSE(b.tasks()[1].steps[0].see);
    EXPECT_EQ(onDisk(), b.tasks());

    // Absent values clear the step's; an unknown command saves nothing.
    b.clock(ClockReport{"c1", std::nullopt, 5, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                        std::nullopt});
    EXPECT_FALSE(b.tasks()[0].steps[0].see);
    EXPECT_EQ(b.tasks()[0].steps[0].send, 5);
    std::filesystem::remove(historyFile);
    const int seen = changes;
    b.clock(ClockReport{"c9", 1, 1, 1, 1, 1, 1, 1});
    EXPECT_FALSE(std::filesystem::exists(historyFile));
    EXPECT_EQ(changes, seen);
}

TEST_F(TaskBookTest, CurrentRecentDeleteAndClear) {
    TaskBook& b = make();
    EXPECT_FALSE(b.current());
    for (int i = 1; i <= 5; ++i) report(TaskUpdated{"d" + std::to_string(i), "done", "", std::nullopt});
    report(TaskUpdated{"a", "active", "", std::nullopt});
    report(TaskUpdated{"s", "stopped", "", std::nullopt});
    ASSERT_TRUE(b.current());
    EXPECT_EQ(b.current()->id, "a");
    // The running task is the book's own record, not a copy of it.
    EXPECT_EQ(b.current(), &b.tasks()[1]);
    std::vector<std::string> recent;
    for (const auto& t : b.recent()) recent.push_back(t.id);
    EXPECT_EQ(recent, (std::vector<std::string>{"s", "d5", "d4"}));

    b.deleteTask("nothing");
    EXPECT_EQ(b.tasks().size(), 7u);
    EXPECT_EQ(onDisk().size(), 7u);
    b.deleteTask("d5");
    EXPECT_EQ(b.tasks().size(), 6u);
    b.clearHistory();
    ASSERT_EQ(b.tasks().size(), 1u);
    EXPECT_EQ(b.tasks()[0].id, "a");
    report(TaskUpdated{"a", "done", "", std::nullopt});
    b.clearHistory();
    EXPECT_TRUE(b.tasks().empty());
    EXPECT_EQ(TemporaryFolder::read(historyFile), "[]");
}

TEST_F(TaskBookTest, ASampleIsShownButNotWritten) {
    TaskBook& b = make();
    const std::vector<TaskRecord> sample{{"t2", "Running", "active", 10, std::nullopt, "dry-run", {}, {}},
                                         {"t1", "Earlier", "done", 1, 5, "dry-run", {}, {}}};
    b.showSample(sample);
    EXPECT_EQ(b.tasks(), sample);
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(b.current());
    EXPECT_EQ(b.current()->id, "t2");
    EXPECT_FALSE(std::filesystem::exists(historyFile));
}

TEST_F(TaskBookTest, HistoryIsLoadedAndTasksLeftRunningAreStopped) {
    TaskRecord done{"t1", "Earlier", "done", 10, 20, "dry-run", {}, {}};
    TaskRecord cut{"t2", "Cut off", "active", 100, std::nullopt, "background", {}, {}};
    ASSERT_TRUE(HistoryStore(historyFile, nullptr).save({cut, done}));
    // The file was last written at 2001-01-01 00:05:00 UTC.
    struct timespec times[2] = {{978307500, 0}, {978307500, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, historyFile.c_str(), times, 0), 0);
    TaskBook& b = make();
    ASSERT_EQ(b.tasks().size(), 2u);
    EXPECT_EQ(b.tasks()[0].state, "stopped");
    EXPECT_EQ(b.tasks()[0].ended, 300);
    EXPECT_EQ(b.tasks()[1], done);
    EXPECT_FALSE(b.current());
    EXPECT_EQ(logged, std::vector<std::string>{"tasks left running by the last run are marked stopped"});
    // Reading is no change.
    EXPECT_EQ(changes, 0);
}

TEST_F(TaskBookTest, HistoryFileThatIsEmptyOrNotJSONGivesNoTasks) {
    for (const char* text : {"", "nope"}) {
        TemporaryFolder::write(historyFile, text);
        EXPECT_TRUE(make().tasks().empty()) << text;
    }
}

// A long history, newest first; t4 was left running.
std::vector<TaskRecord> longHistory() {
    std::vector<TaskRecord> tasks;
    for (int i = 0; i < 8; ++i) {
        TaskRecord task{"t" + std::to_string(i),
                        "Task " + std::to_string(i),
                        i == 4 ? "active" : "done",
                        double(100 - i),
                        double(150 - i),
                        "dry-run",
                        {},
                        {}};
        if (i == 4) task.ended.reset();
        tasks.push_back(task);
    }
    return tasks;
}

std::vector<std::string> ids(const std::vector<TaskRecord>& tasks) {
    std::vector<std::string> out;
    for (const TaskRecord& task : tasks) out.push_back(task.id);
    return out;
}

// Symptom guarded against: the window waiting while a long history decodes,
// and then showing only part of it.
TEST_F(TaskBookTest, ALongHistoryShowsItsRecentRowsAtOnceAndAllOfItOnceRead) {
    ASSERT_TRUE(HistoryStore(historyFile, nullptr).save(longHistory()));
    TaskBook& b = make();
    EXPECT_EQ(ids(b.tasks()), (std::vector<std::string>{"t0", "t1", "t2"}));
    EXPECT_EQ(ids(b.recent()), (std::vector<std::string>{"t0", "t1", "t2"}));
    EXPECT_EQ(changes, 0);
    runBackground();
    EXPECT_EQ(ids(b.tasks()), ids(longHistory()));
    EXPECT_EQ(b.tasks()[4].state, "stopped");
    EXPECT_TRUE(b.tasks()[4].ended);
    EXPECT_EQ(changes, 1);
    // Reading wrote nothing.
    EXPECT_EQ(onDisk(), longHistory());
}

// Symptom guarded against: a task, a deletion or a clearing made before the
// whole history is read writing the few rows read so far over the file.
TEST_F(TaskBookTest, WhatTheUserDoesBeforeTheHistoryIsReadKeepsTheRowsNotYetRead) {
    std::vector<std::string> all = ids(longHistory());
    struct Case {
        const char* name;
        std::function<void(TaskBook&)> act;
        std::vector<std::string> expected;
    };
    std::vector<std::string> withNew = all;
    withNew.insert(withNew.begin(), "n1");
    std::vector<std::string> withoutT1 = all;
    withoutT1.erase(withoutT1.begin() + 1);
    const std::vector<Case> cases = {
        {"a new task",
         [](TaskBook& b) {
             b.taskUpdated(TaskUpdated{"n1", "done", "New", std::nullopt}, InputMode::dryRun);
         },
         withNew},
        {"a deleted row", [](TaskBook& b) { b.deleteTask("t1"); }, withoutT1},
        {"a cleared history", [](TaskBook& b) { b.clearHistory(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(HistoryStore(historyFile, nullptr).save(longHistory()));
        backgroundWork.clear();
        TaskBook& b = make();
        c.act(b);
        EXPECT_EQ(ids(onDisk()), all);
        runBackground();
        EXPECT_EQ(ids(b.tasks()), c.expected);
        EXPECT_EQ(ids(onDisk()), c.expected);
    }
}

TEST_F(TaskBookTest, QuittingBeforeTheHistoryIsReadSavesTheNewTaskWithTheWholeHistory) {
    ASSERT_TRUE(HistoryStore(historyFile, nullptr).save(longHistory()));
    TaskBook& b = make();
    report(TaskUpdated{"n1", "done", "New", std::nullopt});
    b.finishLoadingHistory();
    std::vector<std::string> expected = ids(longHistory());
    expected.insert(expected.begin(), "n1");
    EXPECT_EQ(ids(onDisk()), expected);
    // What the background reads later changes nothing.
    runBackground();
    EXPECT_EQ(ids(b.tasks()), expected);
}

TEST_F(TaskBookTest, AHistoryWhoseRestDoesNotDecodeStartsEmptyAsAWholeUnreadableOneDoes) {
    std::string text = HistoryStore::encode(longHistory());
    text.resize(text.size() - 20);
    TemporaryFolder::write(historyFile, text);
    TaskBook& b = make();
    EXPECT_EQ(b.tasks().size(), 3u);
    report(TaskUpdated{"n1", "done", "New", std::nullopt});
    runBackground();
    EXPECT_EQ(ids(b.tasks()), std::vector<std::string>{"n1"});
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("task history"), std::string::npos);
    bool aside = false;
    for (const auto& entry : std::filesystem::directory_iterator(historyFile.parent_path()))
        aside = aside || entry.path().filename().string().find(".bad-") != std::string::npos;
    EXPECT_TRUE(aside);
    EXPECT_EQ(ids(onDisk()), std::vector<std::string>{"n1"});
}

}  // namespace
}  // namespace taluvar
