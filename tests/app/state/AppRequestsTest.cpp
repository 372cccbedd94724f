// Requests, and the tasks, steps and timings the brain reports for them.
#include "AppStateFixture.h"

#include <algorithm>
#include <cmath>

namespace taluvar {
namespace {

using test::AppStateTest;
using test::TemporaryFolder;

ExecOutcome outcome(bool ok, ExecVia via) {
    return ok ? ExecOutcome::done(via, 0) : ExecOutcome::failed(ExecErrorCode::openFailed, via);
}

TEST_F(AppStateTest, RequestChecksInOrder) {
    struct Case {
        bool key;
        bool screen;
        bool accessibility;
        InputMode mode;
        std::optional<ErrorAction> refusal;
    };
    const Case cases[] = {
        {false, false, false, InputMode::background, ErrorAction::openModels},  // the key first
        {true, false, false, InputMode::background, ErrorAction::grantScreen},
        {true, true, false, InputMode::background, ErrorAction::grantAccessibility},
        {true, true, false, InputMode::drive, ErrorAction::grantAccessibility},
        {true, true, false, InputMode::dryRun, std::nullopt},
        {true, true, true, InputMode::background, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.mode)) + (c.key ? " key" : "") + (c.screen ? " screen" : "") +
                     (c.accessibility ? " ax" : ""));
        std::filesystem::remove(settingsFile);
        (void)keychain->remove("OPENAI_API_KEY");
        if (c.key) keychain->save("k", "OPENAI_API_KEY");
        desktop->setScreenPermission(c.screen);
        desktop->setAccessibilityTrusted(c.accessibility);
        storeSetting("mode", std::string(rawValue(c.mode)));
        storeSetting("driveConsent", true);
        storeSetting("autoStartBrain", false);
        buddy->calls.clear();
        sessions.clear();
        AppState& s = make();
        s.setDraft("  open the files \n");
        int submitted = 0;
        s.onTaskSubmitted = [&] { ++submitted; };
        s.ask(s.draft(), true);
        EXPECT_EQ(s.lastErrorAction(), c.refusal);
        if (c.refusal) {
            ASSERT_TRUE(s.lastError());
            EXPECT_EQ(buddy->calls, std::vector<std::string>{"error " + *s.lastError()});
            EXPECT_EQ(s.draft(), "  open the files \n");
            EXPECT_EQ(submitted, 0);
            EXPECT_TRUE(sessions.empty());
            EXPECT_TRUE(s.pendingText().empty());
        } else {
            EXPECT_FALSE(s.lastError());
            EXPECT_EQ(s.draft(), "");
            EXPECT_EQ(submitted, 1);
            EXPECT_EQ(s.pendingText(), std::vector<std::string>{"open the files"});
            EXPECT_EQ(sessions.size(), 1u);
        }
    }
}

TEST_F(AppStateTest, RequestTextsOfTheChecks) {
    keychain->save("k", "OPENAI_API_KEY");
    desktop->setScreenPermission(false);
    AppState& s = make();
    s.ask("x", false);
    EXPECT_EQ(s.lastError(), "Noravel needs Screen Recording permission to see your screen.");
    desktop->setScreenPermission(true);
    desktop->setAccessibilityTrusted(false);
    s.ask("x", false);
    EXPECT_EQ(s.lastError(), "Noravel needs Accessibility permission to click and type.");
}

TEST_F(AppStateTest, ABlankRequestChangesNothing) {
    AppState& s = make();
    s.setLastError("kept", ErrorAction::grantMic);
    auto& seen = watch();
    s.ask(" \n\t\u3000", true);
    EXPECT_EQ(s.lastError(), "kept");
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(sessions.empty());
}

TEST_F(AppStateTest, RequestsGoToAConnectedSessionOrWaitForOne) {
    keychain->save("k", "OPENAI_API_KEY");
    AppState& s = make();
    test::ScriptedSession& session = connected();
    s.ask("  hello ", false);
    EXPECT_EQ(session.sent, std::vector<std::string>{"hello"});
    EXPECT_TRUE(s.pendingText().empty());
    // Unreachable: queued, and a new connection is made.
    session.events.disconnected({DisconnectReason::Kind::closed, "gone"});
    s.ask("again", false);
    EXPECT_EQ(s.pendingText(), std::vector<std::string>{"again"});
    EXPECT_EQ(sessions.size(), 2u);
}

// A task's reports and a slider's steps come many a second; each used to be
// two flushes to disk on the main thread.
TEST_F(AppStateTest, ABurstOfChangesIsOneWholeWriteOfEachFileOffTheMainThread) {
    writeLater();
    AppState& s = make();
    s.settings().setMode(InputMode::dryRun);
    for (int i = 1; i <= 100; ++i) {
        s.settings().setSpeed(i / 100.0);
        s.taskUpdated(TaskUpdated{"t1", i == 100 ? "done" : "active", "Step " + std::to_string(i),
                                  std::vector<std::string>{std::to_string(i)}});
    }
    EXPECT_EQ(settingsWrites, 0);
    EXPECT_EQ(historyWrites, 0);
    advance(DeferredFileWriter::defaultDelay);
    EXPECT_EQ(settingsWrites, 0);
    runBackground();
    EXPECT_EQ(settingsWrites, 1);
    EXPECT_EQ(historyWrites, 1);
    EXPECT_EQ(storedSetting("speed"), JSONValue(1.0));
    EXPECT_EQ(storedSetting("mode"), JSONValue(std::string("dry-run")));
    EXPECT_EQ(HistoryStore(historyFile, nullptr).load().tasks, s.tasks());
    EXPECT_EQ(s.tasks().at(0).title, "Step 100");

    // A flush, as at quit, lands what is still waiting without the background.
    s.settings().setSpeed(0.25);
    state.reset();
    settingsWriter->flush();
    EXPECT_EQ(settingsWrites, 2);
    EXPECT_EQ(storedSetting("speed"), JSONValue(0.25));
    EXPECT_TRUE(backgroundWork.empty());
}

TEST_F(AppStateTest, ABurstOfReportsIsEncodedOnceAndOffTheMainThread) {
    writeLater();
    AppState& s = make();
    s.settings().setMode(InputMode::dryRun);
    s.taskUpdated(TaskUpdated{"t1", "active", "Task", std::nullopt});
    s.commandDone(WireCommand("c1", "wait 0"), outcome(true, ExecVia::dryRun));
    // A timing that cannot be encoded makes each encoding leave a line.
    s.clock(ClockReport{"c1", std::nan(""), 2, 3, 4, 5, 6, 7});
    for (int i = 0; i < 100; ++i) s.taskUpdated(TaskUpdated{"t1", "active", "Task", std::nullopt});
    auto encodings = [&] {
        return std::count_if(logged.begin(), logged.end(), [](const std::string& line) {
            return line.find("cannot encode the task history") != std::string::npos;
        });
    };
    EXPECT_EQ(encodings(), 0) << "the main thread encoded the history";
    advance(DeferredFileWriter::defaultDelay);
    runBackground();
    EXPECT_EQ(encodings(), 1);
    EXPECT_EQ(historyWrites, 0);
}

TEST_F(AppStateTest, TaskUpdatesMakeAndUpdateRecordsAndAreSaved) {
    AppState& s = make();
    s.settings().setMode(InputMode::dryRun);
    wallClock = 100;
    s.taskUpdated(TaskUpdated{"t1", "active", "Open Files", std::vector<std::string>{"first"}});
    ASSERT_EQ(s.tasks().size(), 1u);
    TaskRecord t = s.tasks()[0];
    EXPECT_EQ(t, (TaskRecord{"t1", "Open Files", "active", 100, std::nullopt, "dry-run", {"first"}, {}}));
    EXPECT_EQ(HistoryStore(historyFile, nullptr).load().tasks, s.tasks());

    // A later update without notes keeps them; the title follows.
    wallClock = 105;
    s.taskUpdated(TaskUpdated{"t1", "active", "Open the Files window", std::nullopt});
    EXPECT_EQ(s.tasks()[0].notes, std::vector<std::string>{"first"});
    EXPECT_EQ(s.tasks()[0].title, "Open the Files window");
    // A new task goes in front.
    s.taskUpdated(TaskUpdated{"t2", "active", "Second", std::vector<std::string>{}});
    EXPECT_EQ(s.tasks()[0].id, "t2");

    // Done stamps the end once.
    wallClock = 110;
    s.taskUpdated(TaskUpdated{"t1", "done", "Open the Files window", std::vector<std::string>{"a", "b"}});
    EXPECT_EQ(s.tasks()[1].ended, 110);
    EXPECT_EQ(s.tasks()[1].notes, (std::vector<std::string>{"a", "b"}));
    wallClock = 120;
    s.taskUpdated(TaskUpdated{"t1", "done", "Open the Files window", std::nullopt});
    EXPECT_EQ(s.tasks()[1].ended, 110);
    EXPECT_EQ(HistoryStore(historyFile, nullptr).load().tasks, s.tasks());
}

TEST_F(AppStateTest, AHostileBrainsTasksAreKeptToABoundedTitleNotesAndCount) {
    AppState& s = make();
    const std::string huge(100 * 1024, 'T');
    const std::vector<std::string> manyNotes(10000, std::string(50000, 'n'));
    s.taskUpdated(TaskUpdated{"t-active", "active", huge, manyNotes});
    ASSERT_EQ(s.tasks().size(), 1u);
    EXPECT_EQ(s.tasks()[0].title, std::string(300, 'T'));
    ASSERT_EQ(s.tasks()[0].notes.size(), 50u);
    EXPECT_EQ(s.tasks()[0].notes[0], std::string(2000, 'n'));
    s.taskUpdated(TaskUpdated{"t-active", "active", "x" + huge, manyNotes});
    EXPECT_EQ(s.tasks()[0].title, "x" + std::string(299, 'T'));
    EXPECT_EQ(s.tasks()[0].notes.size(), 50u);

    // Finished tasks beyond what the history file keeps leave memory too,
    // oldest first; the running task stays however old it is.
    for (int i = 0; i < 300; ++i)
        s.taskUpdated(TaskUpdated{"t" + std::to_string(i), "done", "T", std::nullopt});
    EXPECT_EQ(s.tasks().size(), HistoryStore::maxRecords);
    EXPECT_EQ(s.tasks().front().id, "t299");
    EXPECT_EQ(s.tasks().back().id, "t-active");
    EXPECT_EQ(s.tasks()[s.tasks().size() - 2].id, "t101");
}

TEST_F(AppStateTest, ATaskFirstHeardOfWhenItHasEndedGetsItsEndTime) {
    AppState& s = make();
    wallClock = 50;
    s.taskUpdated(TaskUpdated{"t1", "done", "Quick", std::nullopt});
    s.taskUpdated(TaskUpdated{"t2", "stopped", "Stopped at once", std::nullopt});
    s.taskUpdated(TaskUpdated{"t3", "queued", "Not yet", std::nullopt});
    EXPECT_EQ(s.tasks()[2].ended, 50);
    EXPECT_EQ(s.tasks()[1].ended, 50);
    EXPECT_FALSE(s.tasks()[0].ended);
    wallClock = 60;
    s.taskUpdated(TaskUpdated{"t1", "done", "Quick", std::nullopt});
    EXPECT_EQ(s.tasks()[2].ended, 50);
}

// The brain may take up a task it has reported finished; its steps then run past the first end.
TEST_F(AppStateTest, ATasksTimeNeverFallsShortOfItsStepsWhenItRunsAgainAfterEnding) {
    AppState& s = make();
    auto step = [&](const std::string& id, double ms) {
        s.commandDone(WireCommand(id, "wait 10"), outcome(true, ExecVia::noop));
        s.clock(ClockReport{id, std::nullopt, ms, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
        wallClock += ms / 1000;
    };
    wallClock = 100;
    s.taskUpdated(TaskUpdated{"t1", "active", "Task", std::nullopt});
    step("c1", 300);
    s.taskUpdated(TaskUpdated{"t1", "done", "Task", std::nullopt});
    wallClock = 200;
    s.taskUpdated(TaskUpdated{"t1", "active", "Task", std::nullopt});
    EXPECT_FALSE(s.tasks()[0].ended);
    step("c2", 400);
    step("c3", 500);
    s.taskUpdated(TaskUpdated{"t1", "done", "Task", std::nullopt});

    for (const TaskRecord& task : {s.tasks()[0], HistoryStore(historyFile, nullptr).load().tasks.at(0)}) {
        ASSERT_TRUE(task.ended);
        double stepsMs = 0;
        for (const Step& st : task.steps) stepsMs += st.totalMs();
        EXPECT_EQ(task.steps.size(), 3u);
        EXPECT_GE((*task.ended - task.started) * 1000, stepsMs);
    }
}

TEST_F(AppStateTest, TasksLeftActiveByAnEndedSessionAreStopped) {
    AppState& s = make();
    test::ScriptedSession& session = connected();
    wallClock = 10;
    s.taskUpdated(TaskUpdated{"t1", "active", "Long", std::nullopt});
    s.taskUpdated(TaskUpdated{"t0", "done", "Earlier", std::nullopt});
    wallClock = 25;
    session.events.disconnected({DisconnectReason::Kind::closed, "the brain went away"});
    EXPECT_EQ(s.tasks()[1].state, "stopped");
    EXPECT_EQ(s.tasks()[1].ended, 25);
    EXPECT_EQ(s.tasks()[0].ended, 10);
    EXPECT_FALSE(s.current());
    EXPECT_EQ(HistoryStore(historyFile, nullptr).load().tasks, s.tasks());

    // The same when the session is replaced, or the application quits.
    connected();
    s.taskUpdated(TaskUpdated{"t2", "active", "Again", std::nullopt});
    wallClock = 30;
    connected();
    EXPECT_EQ(s.tasks()[0].state, "stopped");
    EXPECT_EQ(s.tasks()[0].ended, 30);
    s.taskUpdated(TaskUpdated{"t3", "active", "Once more", std::nullopt});
    wallClock = 40;
    s.connection().shutdown();
    EXPECT_EQ(lastSession().closes, 1);
    EXPECT_EQ(brain->stops, 1);
    EXPECT_EQ(HistoryStore(historyFile, nullptr).load().tasks[0].ended, 40);
}

TEST_F(AppStateTest, CommandResultsBecomeStepsOfTheActiveTask) {
    AppState& s = make();
    s.commandDone(WireCommand("c0", "click 1 2"), outcome(true, ExecVia::dryRun));  // no task: dropped
    s.taskUpdated(TaskUpdated{"t1", "active", "Task", std::nullopt});
    const std::string before = TemporaryFolder::read(historyFile);
    s.commandDone(WireCommand("c1", "click 10 20"), outcome(true, ExecVia::dryRun));
    s.commandDone(WireCommand("c2", "type hello"), outcome(false, ExecVia::hidEvents));
    ASSERT_EQ(s.tasks()[0].steps.size(), 2u);
    const Step& first = s.tasks()[0].steps[0];
    EXPECT_EQ(first.text, "Clicked");
    EXPECT_EQ(first.status, Step::Status::done);
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(first.via, "dry-run");
    EXPECT_EQ(s.tasks()[0].steps[1].status, Step::Status::failed);
    EXPECT_EQ(s.tasks()[0].steps[1].text, "Typed “hello”");
    // Not saved until the next update or timing.
    EXPECT_EQ(TemporaryFolder::read(historyFile), before);

    // A second result for the same command replaces its step.
    wallClock = 1000;
    s.confirmationStarted("c1");
    wallClock = 1002.5;
    s.commandDone(WireCommand("c1", "click 10 20"), outcome(false, ExecVia::axPress));
    ASSERT_EQ(s.tasks()[0].steps.size(), 2u);
    EXPECT_EQ(s.tasks()[0].steps[0].via, "ax-press");
    EXPECT_EQ(s.tasks()[0].steps[0].waitedMs, 2500);
    EXPECT_FALSE(s.tasks()[0].steps[1].waitedMs);
}

TEST_F(AppStateTest, TimingReportsFillTheNewestMatchingStep) {
    AppState& s = make();
    s.taskUpdated(TaskUpdated{"old", "active", "Old", std::nullopt});
    s.commandDone(WireCommand("c1", "click 1 2"), outcome(true, ExecVia::dryRun));
    s.taskUpdated(TaskUpdated{"old", "done", "Old", std::nullopt});
    s.taskUpdated(TaskUpdated{"new", "active", "New", std::nullopt});
    s.commandDone(WireCommand("c1", "click 1 2"), outcome(true, ExecVia::dryRun));

    s.clock(ClockReport{"c1", 10, 20, 30, 99, 40, 50, 60});
    const Step& newer = s.tasks()[0].steps[0];
    EXPECT_EQ(newer.see, 10);
    EXPECT_EQ(newer.send, 20);
    EXPECT_EQ(newer.think, 30);
    EXPECT_EQ(newer.act, 40);
    EXPECT_EQ(newer.app, 50);
    EXPECT_EQ(newer.check, 60);
    EXPECT_EQ(newer.totalMs(), 210);
    EXPECT_FALSE(s.tasks()[1].steps[0].see);
    EXPECT_EQ(HistoryStore(historyFile, nullptr).load().tasks, s.tasks());

    // Absent values clear the step's; an unknown command saves nothing.
    s.clock(ClockReport{"c1", std::nullopt, 5, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                        std::nullopt});
    EXPECT_FALSE(s.tasks()[0].steps[0].see);
    EXPECT_EQ(s.tasks()[0].steps[0].send, 5);
    std::filesystem::remove(historyFile);
    s.clock(ClockReport{"c9", 1, 1, 1, 1, 1, 1, 1});
    EXPECT_FALSE(std::filesystem::exists(historyFile));
}

TEST_F(AppStateTest, CurrentRecentDeleteAndClear) {
    AppState& s = make();
    for (int i = 1; i <= 5; ++i)
        s.taskUpdated(TaskUpdated{"d" + std::to_string(i), "done", "", std::nullopt});
    s.taskUpdated(TaskUpdated{"a", "active", "", std::nullopt});
    s.taskUpdated(TaskUpdated{"s", "stopped", "", std::nullopt});
    ASSERT_TRUE(s.current());
    EXPECT_EQ(s.current()->id, "a");
    std::vector<std::string> recent;
    for (const auto& t : s.recent()) recent.push_back(t.id);
    EXPECT_EQ(recent, (std::vector<std::string>{"s", "d5", "d4"}));

    s.deleteTask("nothing");
    EXPECT_EQ(s.tasks().size(), 7u);
    EXPECT_EQ(HistoryStore(historyFile, nullptr).load().tasks.size(), 7u);
    s.deleteTask("d5");
    EXPECT_EQ(s.tasks().size(), 6u);
    s.clearHistory();
    ASSERT_EQ(s.tasks().size(), 1u);
    EXPECT_EQ(s.tasks()[0].id, "a");
    s.taskUpdated(TaskUpdated{"a", "done", "", std::nullopt});
    s.clearHistory();
    EXPECT_TRUE(s.tasks().empty());
    EXPECT_EQ(TemporaryFolder::read(historyFile), "[]");
}

TEST_F(AppStateTest, HandsFreeListeningResumesAfterAFinishedTask) {
    AppState& s = make();
    s.setLiveFlag(true);
    s.setLocalLiveActive(true);
    s.taskUpdated(TaskUpdated{"t1", "done", "", std::nullopt});
    advance(std::chrono::milliseconds(249));
    EXPECT_FALSE(s.liveDetail());
    advance(std::chrono::milliseconds(1));
    EXPECT_EQ(s.liveDetail(), "Hands-free · listening");
    EXPECT_EQ(buddy->calls.back(), "set listening");

    // Not while another task runs.
    s.setLiveDetail(std::nullopt);
    s.taskUpdated(TaskUpdated{"t2", "stopped", "", std::nullopt});
    s.taskUpdated(TaskUpdated{"t3", "active", "", std::nullopt});
    advance(std::chrono::milliseconds(300));
    EXPECT_FALSE(s.liveDetail());
}

}  // namespace
}  // namespace taluvar
