#include <future>
#include <mutex>
#include <thread>

#include "client/session/SessionFixture.h"

namespace taluvar {
namespace {

class CommandPumpTest : public support::SessionFixture {
  protected:
    void drive() {
        config.mode = InputMode::drive;
        config.driveConsent = true;
    }
    static std::string error(const JSONValue& result) { return text(result, "error"); }
    static std::string via(const JSONValue& result) { return text(*result["observed"], "via"); }

    // The changed rectangle of the last frame's metadata.
    std::vector<int64_t> lastChange() {
        auto metas = link->envelopes("media.frame.meta");
        EXPECT_FALSE(metas.empty());
        if (metas.empty()) return {};
        auto rect = metas.back().data.decode<FrameMeta>().changed_rect;
        return rect.value_or(std::vector<int64_t>{});
    }

    // Each stage the session's probe reports, with the thread it came from:
    // 'm' the main thread, 'w' the execution queue.
    using Seen = std::vector<std::pair<CommandStage, char>>;
    void watchStages() {
        probe = [this, mainThread = std::this_thread::get_id()](CommandStage stage) {
            const auto here = std::this_thread::get_id();
            std::lock_guard lock(seenLock);
            seen.emplace_back(stage, here == mainThread ? 'm' : here == work->threadId() ? 'w' : '?');
        };
    }
    Seen stagesSeen() {
        std::lock_guard lock(seenLock);
        return seen;
    }
    void forgetStages() {
        std::lock_guard lock(seenLock);
        seen.clear();
    }

  private:
    std::mutex seenLock;
    Seen seen;
};

TEST_F(CommandPumpTest, ABatchRunsOneCommandAtATimeWithOneResultEach) {
    drive();
    open();
    std::vector<size_t> injectedAtDone;
    session->events().commandDone = [&](const WireCommand&, const ExecOutcome&) {
        injectedAtDone.push_back(desktop->injected().size());
    };
    commands({{"c1", "click 100 100"}, {"c2", "press a"}, {"c3", "move 300 300"}});
    auto r = results();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(text(r[0], "cmd_id"), "c1");
    EXPECT_EQ(text(r[1], "cmd_id"), "c2");
    EXPECT_EQ(text(r[2], "cmd_id"), "c3");
    for (const JSONValue& one : r) EXPECT_EQ(*one["ok"], JSONValue(true)) << one.write();
    EXPECT_EQ(via(r[0]), "hid-events");
    // When the first result went out, the second command had posted nothing yet.
    ASSERT_EQ(injectedAtDone.size(), 3u);
    EXPECT_LT(injectedAtDone[0], injectedAtDone[1]);
    EXPECT_LT(injectedAtDone[1], injectedAtDone[2]);
    std::vector<InjectedEvent> all = injected();
    for (size_t i = 0; i < injectedAtDone[0]; ++i) EXPECT_NE(all[i].kind, InjectedEvent::Kind::keyDown);
    EXPECT_FALSE(session->busy());
}

TEST_F(CommandPumpTest, TheBackendFollowsTheCommandsModeAndTheSessions) {
    struct Row {
        InputMode session;
        bool consent;
        std::optional<std::string> mode;
        std::string expected;  // "ok <via>" or the error
    };
    const Row rows[] = {
        {InputMode::drive, true, "drive", "ok hid-events"},
        {InputMode::drive, true, "dry-run", "ok dry-run"},
        {InputMode::drive, true, std::nullopt, "mode_unavailable"},
        {InputMode::drive, false, "drive", "mode_unavailable"},
        {InputMode::drive, true, "background", "mode_unavailable"},
        {InputMode::dryRun, false, "drive", "mode_unavailable"},
        {InputMode::dryRun, false, "dry-run", "ok dry-run"},
        {InputMode::background, false, "dry-run", "ok dry-run"},
        {InputMode::background, false, std::nullopt, "mode_unavailable"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(rawValue(row.session)) + " " + row.mode.value_or("<none>"));
        config.mode = row.session;
        config.driveConsent = row.consent;
        open();
        desktop->clearLogs();
        JSONValue cmd = JSONValue::object({{"cmd_id", JSONValue("c1")}, {"line", JSONValue("click 20 20")}});
        if (row.mode) cmd.set("mode", JSONValue(*row.mode));
        deliver("computer.commands", JSONValue::object({{"cmds", JSONValue::array({cmd})}}));
        auto r = results();
        ASSERT_EQ(r.size(), 1u);
        std::string got = *r[0]["ok"] == JSONValue(true) ? "ok " + via(r[0]) : error(r[0]);
        EXPECT_EQ(got, row.expected);
        if (row.mode == "dry-run") {
            EXPECT_TRUE(desktop->injected().empty()) << "a dry-run command posts nothing";
            EXPECT_EQ((*r[0]["observed"])["planned"] != nullptr, row.session == InputMode::dryRun);
        }
        session->close();
        settle();
    }
}

TEST_F(CommandPumpTest, AStoppedSessionRefusesEveryCommandUntilTheNextRequest) {
    open();
    session->userStop();
    settle();
    commands({{"c1", "click 10 10"}, {"c2", "wait 10"}});
    auto r = results();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(error(r[0]), "mode_unavailable");
    EXPECT_EQ(error(r[1]), "mode_unavailable");
    EXPECT_EQ(done, (std::vector<std::string>{"c1 mode_unavailable", "c2 mode_unavailable"}));
    session->sendText("go on");
    settle();
    commands({{"c3", "click 10 10"}});
    EXPECT_EQ(*results().back()["ok"], JSONValue(true));
}

TEST_F(CommandPumpTest, ACommandOnAnOldFrameIsStaleOnlyNearWhatChangedSince) {
    open();  // frame 1
    advance(2);
    desktop->fill(Rect(600, 400, 10, 10), 0xFFFFFFFF);
    frame();  // frame 2 changes a small area
    std::vector<int64_t> r = lastChange();
    ASSERT_EQ(r.size(), 4u);
    const int64_t y = r[1];
    commands({{"near", "click " + std::to_string(r[0] - 40) + " " + std::to_string(y)},
              {"far", "click " + std::to_string(r[0] - 60) + " " + std::to_string(y)}},
             std::nullopt, 1);
    auto results1 = results();
    ASSERT_EQ(results1.size(), 2u);
    EXPECT_EQ(error(results1[0]), "stale_target");
    EXPECT_EQ(via(results1[0]), "none");
    EXPECT_EQ(*results1[1]["ok"], JSONValue(true));

    // A heartbeat frame that changed nothing does not make frame 2 stale.
    advance(2);
    frame();
    EXPECT_EQ(lastChange(), std::vector<int64_t>{});
    commands({{"beat", "click " + std::to_string(r[0] + 2) + " " + std::to_string(y + 2)}}, std::nullopt, 2);
    EXPECT_EQ(*results().back()["ok"], JSONValue(true)) << results().back().write();

    // The batch's frame goes to commands without one; a command's own wins.
    JSONValue own =
        JSONValue::object({{"cmd_id", JSONValue("own")},
                           {"line", JSONValue("click " + std::to_string(r[0]) + " " + std::to_string(y))},
                           {"mode", JSONValue("dry-run")},
                           {"frame_seq", JSONValue(3.0)}});
    JSONValue inherits =
        JSONValue::object({{"cmd_id", JSONValue("inherits")},
                           {"line", JSONValue("click " + std::to_string(r[0]) + " " + std::to_string(y))},
                           {"mode", JSONValue("dry-run")}});
    deliver("computer.commands",
            JSONValue::object({{"cmds", JSONValue::array({own, inherits})}, {"frame_seq", JSONValue(1.0)}}));
    auto all = results();
    EXPECT_EQ(*all[all.size() - 2]["ok"], JSONValue(true));
    EXPECT_EQ(error(all.back()), "stale_target");
}

TEST_F(CommandPumpTest, AnUnknownFrameParsesAgainstTheLatestAndNoFrameParsesWithoutBounds) {
    open();
    commands({{"c1", "click 1300 10"}}, std::nullopt, 99);
    EXPECT_EQ(error(results().back()), "bad_command: point 1300,10 outside screenshot");
    commands({{"c2", "this is prose"}, {"c3", "click"}});
    auto r = results();
    EXPECT_EQ(error(r[1]), "bad_command: unparsed");
    EXPECT_EQ(error(r[2]).rfind("bad_command: ", 0), 0u);
    session->close();
    settle();

    open(true, false);
    commands({{"c4", "click 1300 10"}}, std::nullopt, 1);
    EXPECT_EQ(error(results().back()), "no_frame_mapping");
}

TEST_F(CommandPumpTest, AWaitAnswersOnTheMainThreadAfterItsTimeUnlessHalted) {
    open();
    const double start = session->clock().now();
    commands({{"w1", "wait 500"}});
    advance(0.4);
    EXPECT_TRUE(results().empty());
    EXPECT_TRUE(session->busy());
    advance(0.1);
    auto r = results();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(*r[0]["ok"], JSONValue(true));
    EXPECT_EQ(via(r[0]), "noop");
    EXPECT_DOUBLE_EQ(*r[0]["at"]->asDouble(), start + 0.5);

    commands({{"w2", "wait 500"}, {"c3", "click 1 1"}});
    session->userStop();
    settle();
    advance(1);
    EXPECT_EQ(results().size(), 1u);
    ASSERT_EQ(nacks().size(), 1u);
    EXPECT_EQ(nacks()[0].data.decode<InputNack>().cmd_ids, (std::vector<std::string>{"w2", "c3"}));
}

TEST_F(CommandPumpTest, DryRunSessionsListUpToTwelvePlannedEvents) {
    open();
    commands({{"c1", "click 100 50"}, {"c2", "drag 10 10 200 200"}});
    auto r = results();
    ASSERT_EQ(r.size(), 2u);
    const JSONValue::Array* click = (*r[0]["observed"])["planned"]->asArray();
    ASSERT_TRUE(click);
    ASSERT_FALSE(click->empty());
    for (const JSONValue& line : *click) EXPECT_TRUE(line.asString()) << line.write();
    const JSONValue::Array* drag = (*r[1]["observed"])["planned"]->asArray();
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->size(), 12u);
}

TEST_F(CommandPumpTest, ALocalNoteIsLoggedAndShownUnlessTheOverlayIsSeenByCapture) {
    drive();
    config.targetApp = "Notes";
    config.capture.cropToTarget = false;
    desktop->addRunningApp({appPid, "org.example.notes", "Notes", "/usr/bin/notes", "/apps/notes.desktop"},
                           ProcessStartTime{50, 1});
    desktop->addWindowFront({10, appPid, "Notes", Rect(0, 0, 1280, 800), 0, 1.0});
    desktop->addRunningApp({600, "org.example.other", "Other", "/usr/bin/other", "/apps/other.desktop"},
                           ProcessStartTime{60, 1});
    desktop->addWindowFront({11, 600, "Other", Rect(200, 200, 300, 300), 0, 1.0});
    for (bool visible : {false, true}) {
        overlay->visible = visible;
        open();
        logs.clear();
        commands({{"c1", "click 300 300"}});
        auto r = results();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(error(r[0]), "off_target_window: blocked by another app's window");
        EXPECT_EQ(logs, (std::vector<std::string>{"cmd c1: Blocked by Other"}));
        EXPECT_EQ(overlay->calls.back(),
                  visible ? "showError Blocked by another app" : "showError Blocked by Other");
        session->close();
        settle();
    }
}

TEST_F(CommandPumpTest, TheBuddyFliesToThePointFirstAndAHaltDuringTheFlightDropsTheCommand) {
    drive();
    config.flyBeforeActing = true;
    open();
    commands({{"c1", "click 100 50"}, {"c2", "type hi"}});
    ASSERT_EQ(overlay->flights.size(), 1u);
    EXPECT_EQ(overlay->flights[0], (Point{100.5, 50.5}));
    EXPECT_TRUE(results().empty());
    EXPECT_TRUE(desktop->injected().empty());
    overlay->land();
    settle();
    EXPECT_EQ(results().size(), 2u) << "a command without a point does not fly";
    EXPECT_EQ(overlay->flights.size(), 1u);

    commands({{"c3", "click 200 200"}});
    deliver("computer.label.updated", JSONValue::object({{"label", JSONValue("Paused")}}));
    size_t posted = desktop->injected().size();
    overlay->land();
    settle();
    EXPECT_EQ(results().size(), 2u);
    EXPECT_EQ(desktop->injected().size(), posted);
    EXPECT_FALSE(session->busy());
}

// The probe sees each stage of a command once, in order, on the thread that
// reaches it; a command halted while its outcome is on the way back goes no
// further than its execution, and no result is sent for it.
TEST_F(CommandPumpTest, TheProbeSeesEachStageOnceAndAHaltedOutcomeNeverReturns) {
    using S = CommandStage;
    drive();
    watchStages();
    open();
    commands({{"c1", "click 100 100"}, {"c2", "press a"}});
    ASSERT_EQ(results().size(), 2u);
    const Seen trip = {{S::handedToWork, 'm'}, {S::executing, 'w'}, {S::syncing, 'w'},   {S::synced, 'w'},
                       {S::executed, 'w'},     {S::returned, 'm'},  {S::resultSent, 'm'}};
    Seen expected = {{S::dispatched, 'm'}};
    expected.insert(expected.end(), trip.begin(), trip.end());
    expected.insert(expected.end(), trip.begin(), trip.end());
    EXPECT_EQ(stagesSeen(), expected);

    // The click is held on the execution queue, then runs while the main
    // thread waits; the halt comes before its outcome is taken back.
    forgetStages();
    std::promise<void> go;
    work->async([ready = go.get_future().share()] { ready.wait(); });
    link->deliver(
        "computer.commands",
        JSONValue::object({{"cmds", JSONValue::array({JSONValue::object({{"cmd_id", JSONValue("c3")},
                                                                         {"line", JSONValue("click 200 200")},
                                                                         {"mode", JSONValue("drive")}})})}}));
    dispatcher->runPending();
    go.set_value();
    work->sync([] {});
    ASSERT_EQ(dispatcher->pendingCount(), 1u) << "the outcome waits for the main thread";
    session->userStop();
    settle();
    EXPECT_EQ(stagesSeen(), (Seen{{S::dispatched, 'm'},
                                  {S::handedToWork, 'm'},
                                  {S::executing, 'w'},
                                  {S::syncing, 'w'},
                                  {S::synced, 'w'},
                                  {S::executed, 'w'}}));
    EXPECT_EQ(results().size(), 2u);
    ASSERT_EQ(nacks().size(), 1u);
    EXPECT_EQ(nacks()[0].data.decode<InputNack>().cmd_ids, std::vector<std::string>{"c3"});
}

}  // namespace
}  // namespace taluvar
