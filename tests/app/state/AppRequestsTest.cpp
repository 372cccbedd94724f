// Requests, and the tasks, steps and timings the brain reports for them.
#include "AppStateFixture.h"

#include <algorithm>
#include <cmath>

namespace taluvar {
namespace {

using test::AppStateTest;
using test::ScriptedSession;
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
        s.book().taskUpdated(TaskUpdated{"t1", i == 100 ? "done" : "active", "Step " + std::to_string(i),
                                         std::vector<std::string>{std::to_string(i)}},
                             s.effectiveMode());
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
    EXPECT_EQ(HistoryStore(historyFile, nullptr).load().tasks, s.book().tasks());
    EXPECT_EQ(s.book().tasks().at(0).title, "Step 100");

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
    TaskBook& book = s.book();
    book.taskUpdated(TaskUpdated{"t1", "active", "Task", std::nullopt}, s.effectiveMode());
    book.commandDone(WireCommand("c1", "wait 0"), outcome(true, ExecVia::dryRun));
    // A timing that cannot be encoded makes each encoding leave a line.
    book.clock(ClockReport{"c1", std::nan(""), 2, 3, 4, 5, 6, 7});
    for (int i = 0; i < 100; ++i)
        book.taskUpdated(TaskUpdated{"t1", "active", "Task", std::nullopt}, s.effectiveMode());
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

TEST_F(AppStateTest, TasksLeftActiveByAnEndedSessionAreStopped) {
    AppState& s = make();
    ScriptedSession& session = connected();
    wallClock = 10;
    session.events.task(TaskUpdated{"t1", "active", "Long", std::nullopt});
    session.events.task(TaskUpdated{"t0", "done", "Earlier", std::nullopt});
    wallClock = 25;
    session.events.disconnected({DisconnectReason::Kind::closed, "the brain went away"});
    EXPECT_EQ(s.book().tasks()[1].state, "stopped");
    EXPECT_EQ(s.book().tasks()[1].ended, 25);
    EXPECT_EQ(s.book().tasks()[0].ended, 10);
    EXPECT_FALSE(s.book().current());
    EXPECT_EQ(HistoryStore(historyFile, nullptr).load().tasks, s.book().tasks());

    // The same when the session is replaced, or the application quits.
    connected();
    lastSession().events.task(TaskUpdated{"t2", "active", "Again", std::nullopt});
    wallClock = 30;
    connected();
    EXPECT_EQ(s.book().tasks()[0].state, "stopped");
    EXPECT_EQ(s.book().tasks()[0].ended, 30);
    lastSession().events.task(TaskUpdated{"t3", "active", "Once more", std::nullopt});
    wallClock = 40;
    s.connection().shutdown();
    EXPECT_EQ(lastSession().closes, 1);
    EXPECT_EQ(brain->stops, 1);
    EXPECT_EQ(HistoryStore(historyFile, nullptr).load().tasks[0].ended, 40);
}

// The windows follow the book through the state's one signal.
TEST_F(AppStateTest, EveryChangeOfTheTaskBookIsSignalledAsTasks) {
    AppState& s = make();
    s.settings().setMode(InputMode::dryRun);
    ScriptedSession& session = connected();
    std::vector<AppState::Field>& seen = watch();
    session.events.task(TaskUpdated{"t1", "active", "Task", std::nullopt});
    session.events.commandDone(WireCommand("c1", "wait 0"), outcome(true, ExecVia::dryRun));
    session.events.clock(ClockReport{"c1", 1, 2, 3, 4, 5, 6, 7});
    ASSERT_EQ(s.book().tasks().size(), 1u);
    EXPECT_EQ(s.book().tasks()[0].mode, "dry-run");
    EXPECT_EQ(s.book().tasks()[0].steps.at(0).send, 2);
    s.book().deleteTask("t1");
    EXPECT_EQ(seen, std::vector<AppState::Field>(4, AppState::Field::tasks));
}

TEST_F(AppStateTest, HandsFreeListeningResumesAfterAFinishedTask) {
    AppState& s = make();
    ScriptedSession& session = connected();
    s.setLiveFlag(true);
    s.setLocalLiveActive(true);
    session.events.task(TaskUpdated{"t1", "done", "", std::nullopt});
    advance(std::chrono::milliseconds(249));
    EXPECT_FALSE(s.liveDetail());
    advance(std::chrono::milliseconds(1));
    EXPECT_EQ(s.liveDetail(), "Hands-free · listening");
    EXPECT_EQ(buddy->calls.back(), "set listening");

    // Not while another task runs.
    s.setLiveDetail(std::nullopt);
    session.events.task(TaskUpdated{"t2", "stopped", "", std::nullopt});
    session.events.task(TaskUpdated{"t3", "active", "", std::nullopt});
    advance(std::chrono::milliseconds(300));
    EXPECT_FALSE(s.liveDetail());
}

}  // namespace
}  // namespace taluvar
