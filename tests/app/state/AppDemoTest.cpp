// The onboarding dry run.
#include "AppStateFixture.h"

namespace taluvar {
namespace {

using test::AppStateTest;

const char* demoRequest =
    "Find the most obvious button on screen and say what it does. Dry run: do not change anything.";

ExecOutcome dryRun() {
    return ExecOutcome::done(ExecVia::dryRun, 0);
}

struct DemoTest : AppStateTest {
    AppState& start() {
        keychain->save("k", "OPENAI_API_KEY");
        AppState& s = make();
        s.settings().setAutoStartBrain(false);
        s.settings().setMode(InputMode::background);
        s.runDemo();
        return s;
    }
};

TEST_F(DemoTest, AMissingKeyFailsAtOnceWithoutConnecting) {
    AppState& s = make();
    s.runDemo();
    EXPECT_EQ(s.demo(),
              DemoState::failed("OpenAI needs a key. Paste it in Settings > Models. Or go back and pick "
                                "the Demo model."));
    EXPECT_TRUE(sessions.empty());
    EXPECT_TRUE(brain->ensures.empty());
    EXPECT_TRUE(s.pendingText().empty());
    EXPECT_FALSE(s.forcedMode());
}

TEST_F(DemoTest, RunsInDryRunAndEndsDoneWithTheStepsAndTheLastReply) {
    AppState& s = start();
    EXPECT_EQ(s.demo(), DemoState::running());
    EXPECT_EQ(s.forcedMode(), InputMode::dryRun);
    ASSERT_EQ(sessions.size(), 1u);
    test::ScriptedSession& session = lastSession();
    EXPECT_EQ(session.config.mode, InputMode::dryRun);
    session.events.connected(SessionCreated{"s1"});
    EXPECT_EQ(session.sent, std::vector<std::string>{demoRequest});

    session.events.task(TaskUpdated{"demo", "active", "Look", std::nullopt});
    EXPECT_EQ(s.demoTaskID(), "demo");
    EXPECT_EQ(s.book().tasks()[0].mode, "dry-run");
    for (const char* id : {"c1", "c2", "c3"})
        session.events.commandDone(WireCommand(id, "inspect 1 2 3 4"), dryRun());
    session.events.say("It opens the settings.");
    session.events.say("The big blue button saves.");
    session.events.task(TaskUpdated{"demo", "done", "Look", std::nullopt});
    EXPECT_EQ(s.demo(), DemoState::done(3, "The big blue button saves."));
    EXPECT_FALSE(s.forcedMode());
    // The next session runs in the user's own mode.
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(lastSession().config.mode, InputMode::background);

    // Later updates leave the result alone.
    lastSession().events.task(TaskUpdated{"other", "stopped", "", std::vector<std::string>{"x"}});
    EXPECT_EQ(s.demo(), DemoState::done(3, "The big blue button saves."));
}

TEST_F(DemoTest, DoneWithoutAnyReplySaysNothing) {
    AppState& s = start();
    lastSession().events.task(TaskUpdated{"demo", "done", "Look", std::nullopt});
    EXPECT_EQ(s.demo(), DemoState::done(0, ""));
}

TEST_F(DemoTest, AStoppedTaskFailsWithItsLastNoteOrTheGenericText) {
    struct Case {
        std::optional<std::vector<std::string>> notes;
        std::string why;
    };
    const Case cases[] = {
        {std::vector<std::string>{"first", "no button found"}, "no button found"},
        {std::vector<std::string>{}, "The dry run stopped before it finished."},
        {std::nullopt, "The dry run stopped before it finished."},
    };
    for (const Case& c : cases) {
        AppState& s = start();
        lastSession().events.task(TaskUpdated{"demo", "stopped", "Look", c.notes});
        EXPECT_EQ(s.demo(), DemoState::failed(c.why));
        EXPECT_FALSE(s.forcedMode());
    }
}

TEST_F(DemoTest, OnlyTheFirstTaskIsFollowed) {
    AppState& s = start();
    test::ScriptedSession& session = lastSession();
    session.events.task(TaskUpdated{"demo", "active", "", std::nullopt});
    session.events.task(TaskUpdated{"second", "done", "", std::nullopt});
    EXPECT_EQ(s.demo(), DemoState::running());
    EXPECT_EQ(s.forcedMode(), InputMode::dryRun);
}

TEST_F(DemoTest, ALostLinkOrAFailedBrainFailsIt) {
    AppState& s = start();
    lastSession().events.disconnected({DisconnectReason::Kind::closed, "the brain closed the connection"});
    EXPECT_EQ(s.demo(), DemoState::failed("the brain closed the connection"));
    EXPECT_FALSE(s.forcedMode());

    s.settings().setAutoStartBrain(true);
    s.runDemo();
    brain->answer(BrainControl::Outcome::failed("Noravel could not find its brain."));
    EXPECT_EQ(s.demo(), DemoState::failed("Noravel could not find its brain."));
    EXPECT_FALSE(s.forcedMode());
    EXPECT_TRUE(s.pendingText().empty());
}

TEST_F(DemoTest, AnErrorFromTheBrainFailsItInsteadOfWaitingForEver) {
    AppState& s = start();
    lastSession().events.connected(SessionCreated{"s1"});
    lastSession().events.error(ErrorEvent{"provider", "HTTP 500 upstream is down"});
    EXPECT_EQ(s.demo(), DemoState::failed("HTTP 500 upstream is down"));
    EXPECT_EQ(s.lastError(), "HTTP 500 upstream is down");
    EXPECT_FALSE(s.forcedMode());
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(lastSession().config.mode, InputMode::background);
    // Errors outside a demo leave the demo's result alone.
    lastSession().events.error(ErrorEvent{"x", "later"});
    EXPECT_EQ(s.demo(), DemoState::failed("HTTP 500 upstream is down"));
}

TEST_F(DemoTest, RunningItAgainStartsAfresh) {
    AppState& s = start();
    lastSession().events.say("first reply");
    lastSession().events.task(TaskUpdated{"one", "done", "", std::nullopt});
    ASSERT_EQ(s.demo(), DemoState::done(0, "first reply"));
    s.ask("something else", false);
    s.runDemo();
    EXPECT_EQ(s.demoSaid(), "");
    EXPECT_FALSE(s.demoTaskID());
    EXPECT_EQ(s.pendingText(), std::vector<std::string>{demoRequest});  // earlier requests dropped
    lastSession().events.task(TaskUpdated{"two", "done", "", std::nullopt});
    EXPECT_EQ(s.demo(), DemoState::done(0, ""));
}

}  // namespace
}  // namespace taluvar
