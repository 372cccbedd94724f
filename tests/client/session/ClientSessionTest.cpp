#include "client/session/ClientSession.h"

#include "client/session/SessionFixture.h"

namespace taluvar {
namespace {

using support::RecordingOverlay;
using State = SessionOverlay::BuddyState;

class ClientSessionTest : public support::SessionFixture {};

TEST_F(ClientSessionTest, DriveWithoutTheInputTapRefusesToConnect) {
    desktop->failCall("monitor.start", PlatformError{"no XInput"});
    config.mode = InputMode::drive;
    config.driveConsent = true;
    make();
    session->start();
    settle();
    EXPECT_EQ(disconnects, (std::vector<std::string>{"Drive requires Input Monitoring"}));
    EXPECT_EQ(disconnectKinds, (std::vector{DisconnectReason::Kind::inputMonitoringMissing}));
    EXPECT_EQ(link->connects(), 0);
    EXPECT_FALSE(overlay->onStop);
    session->close();
    session->close();
    settle();
    EXPECT_EQ(disconnects.size(), 1u);
}

TEST_F(ClientSessionTest, OtherModesGoOnWithoutTheTap) {
    desktop->failCall("monitor.start", PlatformError{"no XInput"});
    for (InputMode mode : {InputMode::dryRun, InputMode::background}) {
        logs.clear();
        config.mode = mode;
        make();
        session->start();
        settle();
        EXPECT_EQ(link->connects(), 1) << rawValue(mode);
        ASSERT_FALSE(logs.empty());
        EXPECT_EQ(logs[0], "input tap unavailable; user takeover detection is off");
        session->close();
    }
}

TEST_F(ClientSessionTest, OpeningSendsSessionCreateForEachMode) {
    struct Row {
        InputMode mode;
        const char* backend;
        std::vector<std::string> modes;
    };
    const Row rows[] = {{InputMode::dryRun, "none", {"dry-run"}},
                        {InputMode::background, "ax+pid", {"dry-run", "background"}},
                        {InputMode::drive, "cgevent", {"dry-run", "drive"}}};
    for (const Row& row : rows) {
        logs.clear();
        config.mode = row.mode;
        config.driveConsent = row.mode == InputMode::drive;
        config.targetApp =
            row.mode == InputMode::background ? std::optional<std::string>("Notes") : std::nullopt;
        open(true, false);
        auto creates = link->envelopes("session.create");
        ASSERT_EQ(creates.size(), 1u);
        const Envelope& e = creates[0];
        EXPECT_FALSE(e.session);
        SessionCreate sent = e.data.decode<SessionCreate>();
        EXPECT_EQ(sent.client, "Noravel.app/0.2");
        EXPECT_EQ(sent.mode, rawValue(row.mode));
        EXPECT_EQ(sent.modes, row.modes);
        EXPECT_EQ(sent.input_backend, row.backend);
        EXPECT_EQ(sent.target_app, config.targetApp);
        EXPECT_EQ(sent.capabilities, (std::vector<std::string>{"ax.query", "live", "voice.out"}));
        EXPECT_EQ(sent.displays, (std::vector<DisplayInfo>{DisplayInfo(1, 1280, 800, 1, 0, 0)}));
        EXPECT_EQ(*e.data["drive_consent"], JSONValue(config.driveConsent));
        EXPECT_NE(std::find(logs.begin(), logs.end(),
                            "connected to brain, mode " + std::string(rawValue(row.mode))),
                  logs.end());
        session->close();
        settle();
    }
}

TEST_F(ClientSessionTest, TheSessionIdComesFromSessionCreatedAndGoesOnEveryLaterMessage) {
    std::vector<std::string> connected;
    open(true, false);
    session->events().connected = [&](const SessionCreated& c) { connected.push_back(c.session); };
    session->sendText("before");
    settle();
    EXPECT_FALSE(link->envelopes("input.text.append").back().session);

    deliver("session.created", JSONValue::object({{"session", JSONValue("s-1")}}));
    EXPECT_EQ(connected, (std::vector<std::string>{"s-1"}));
    EXPECT_EQ(session->sessionID(), "s-1");
    session->sendText("hello");
    session->endAudio();
    session->taskAction(TaskAction::dismiss, "7");
    settle();
    auto text = link->envelopes("input.text.append").back();
    EXPECT_EQ(text.session, "s-1");
    EXPECT_EQ(text.data, JSONValue::object({{"text", JSONValue("hello")}}));
    EXPECT_EQ(link->envelopes("input.audio.end").back().data, JSONValue::object());
    EXPECT_EQ(link->envelopes("task.dismiss").back().data, JSONValue::object({{"task_id", JSONValue("7")}}));
    EXPECT_EQ(link->envelopes("task.dismiss").back().session, "s-1");

    // A second open of the same link: the opening message still goes without an id.
    link->open();
    settle();
    auto creates = link->envelopes("session.create");
    ASSERT_EQ(creates.size(), 2u);
    EXPECT_FALSE(creates[1].session);
    for (const Envelope& e : link->envelopes())
        if (e.type != "session.create" && e.type != "input.text.append") {
            EXPECT_TRUE(e.session) << e.type;
        }
}

TEST_F(ClientSessionTest, ListeningAndPausedLabelsHaltFirstWithoutANack) {
    config.mode = InputMode::dryRun;
    bool micOn = false;
    open();
    session->setIsMicActive([&] { return micOn; });
    commands({{"w1", "wait 1000"}, {"c2", "click 5 5"}});
    EXPECT_TRUE(session->busy());

    deliver("computer.label.updated", JSONValue::object({{"label", JSONValue("Listening")}}));
    EXPECT_FALSE(session->busy());
    EXPECT_TRUE(nacks().empty());
    EXPECT_EQ(overlay->calls.back(), "set idle ''");
    EXPECT_EQ(labels, (std::vector<std::string>{"Idle"}));
    advance(2);
    EXPECT_TRUE(results().empty()) << "the dropped wait must not report";

    // Kept at done or error.
    overlay->current = State::error;
    overlay->calls.clear();
    deliver("computer.label.updated", JSONValue::object({{"label", JSONValue("Listening")}}));
    EXPECT_TRUE(overlay->calls.empty());

    micOn = true;
    deliver("computer.label.updated", JSONValue::object({{"label", JSONValue("Listening")}}));
    EXPECT_EQ(overlay->calls.back(), "setLabel Listening");
    EXPECT_EQ(labels.back(), "Listening");

    commands({{"w3", "wait 1000"}});
    deliver("computer.label.updated",
            JSONValue::object({{"label", JSONValue("Paused")}, {"detail", JSONValue("hold on")}}));
    EXPECT_FALSE(session->busy());
    EXPECT_TRUE(nacks().empty());
    EXPECT_EQ(overlay->calls.back(), "setLabel Paused hold on");
    EXPECT_EQ(labels.back(), "Paused hold on");
    for (const std::string& line : logs) EXPECT_EQ(line.rfind("nack", 0), std::string::npos) << line;
}

TEST_F(ClientSessionTest, BuddyUpdatesOfTheBrainsMessages) {
    std::vector<std::string> seen;
    open();
    SessionEvents& e = session->events();
    e.safety = [&](const SafetyEvent& s, bool finished) {
        seen.push_back(s.cmd_id + (finished ? " finished" : " started"));
    };
    e.say = [&](const std::string& t) { seen.push_back("say " + t); };
    e.error = [&](const ErrorEvent& err) { seen.push_back("error " + err.code); };
    e.task = [&](const TaskUpdated& t) { seen.push_back("task " + t.state); };
    e.clock = [&](const ClockReport& r) { seen.push_back("clock " + r.cmd_id); };

    const std::string sixty(60, 'r');
    deliver("computer.safety.started", JSONValue::object({{"cmd_id", JSONValue("c1")}}));
    deliver("computer.safety.finished", JSONValue::object({{"cmd_id", JSONValue("c1")},
                                                           {"outcome", JSONValue("block")},
                                                           {"reason", JSONValue(sixty)}}));
    EXPECT_EQ(overlay->calls.back(), "showError " + std::string(40, 'r'));
    deliver("computer.safety.finished",
            JSONValue::object({{"cmd_id", JSONValue("c2")}, {"outcome", JSONValue("block")}}));
    EXPECT_EQ(overlay->calls.back(), "showError Blocked for safety");

    deliver("say", JSONValue::object({{"text", JSONValue("On it")}}));
    EXPECT_EQ(overlay->calls.back(), "say On it");

    // Done while an error shows leaves the error.
    deliver("task.updated", JSONValue::object({{"task_id", JSONValue(3.0)}, {"state", JSONValue("done")}}));
    EXPECT_EQ(overlay->current, State::error);
    overlay->current = State::working;
    deliver("task.updated", JSONValue::object({{"task_id", JSONValue("4")}, {"state", JSONValue("done")}}));
    EXPECT_EQ(overlay->calls.back(), "set done 'Done'");

    deliver("error",
            JSONValue::object({{"code", JSONValue("bad")}, {"message", JSONValue(std::string(50, 'm'))}}));
    EXPECT_EQ(overlay->calls.back(), "showError " + std::string(40, 'm'));
    deliver("clock.report", JSONValue::object({{"cmd_id", JSONValue("c9")}, {"obs", JSONValue(12.0)}}));

    EXPECT_EQ(seen, (std::vector<std::string>{"c1 started", "c1 finished", "c2 finished", "say On it",
                                              "task done", "task done", "error bad", "clock c9"}));
}

TEST_F(ClientSessionTest, UnknownTypesAreLoggedAndBadPayloadsDroppedWithoutATrace) {
    open();
    logs.clear();
    size_t calls = overlay->calls.size();
    deliver("input.text.append", JSONValue::object({{"text", JSONValue("echo")}}));
    deliver("what.ever", JSONValue::object());
    EXPECT_EQ(logs,
              (std::vector<std::string>{"unhandled event input.text.append", "unhandled event what.ever"}));
    // A type of any length is named by its start.
    deliver(std::string(200000, 'z'), JSONValue::object());
    EXPECT_EQ(logs.back(), "unhandled event " + std::string(80, 'z'));
    logs.clear();
    deliver("say", JSONValue::object({{"text", JSONValue(5.0)}}));
    deliver("session.created", JSONValue(3.0));
    EXPECT_TRUE(logs.empty());
    EXPECT_EQ(overlay->calls.size(), calls);
    EXPECT_FALSE(session->sessionID());
    EXPECT_TRUE(results().empty());
}

TEST_F(ClientSessionTest, AMalformedCommandBatchIsDroppedWholeAndLoggedWithTheFieldAtFault) {
    open();
    logs.clear();
    auto command = [](JSONValue id) {
        return JSONValue::object(
            {{"cmd_id", std::move(id)}, {"line", JSONValue("wait 1")}, {"mode", JSONValue("dry-run")}});
    };
    struct Case {
        JSONValue batch;
        std::string log;
    };
    const std::vector<Case> cases{
        {JSONValue::object({{"cmds", JSONValue::array({command(JSONValue("c1")), command(JSONValue(5.0))})}}),
         "dropped computer.commands: cmds[1].cmd_id: expected a string, got 5"},
        {JSONValue::object({{"cmds", JSONValue("no")}}),
         "dropped computer.commands: cmds: expected an array, got \"no\""},
        {JSONValue::object(
             {{"cmds", JSONValue::array({command(JSONValue("c2"))})}, {"frame_seq", JSONValue("x")}}),
         "dropped computer.commands: frame_seq: expected an integer in 0...4294967295, got \"x\""},
    };
    for (const Case& c : cases) {
        logs.clear();
        deliver("computer.commands", c.batch);
        EXPECT_EQ(logs, std::vector<std::string>{c.log}) << c.batch.write();
    }
    advance(1);
    // Not even the well-formed command of a batch runs.
    EXPECT_TRUE(results().empty());
    EXPECT_TRUE(done.empty());
}

TEST_F(ClientSessionTest, AfterCloseNothingOfTheLinkReachesTheSession) {
    open();
    session->close();
    session->close();
    settle();
    EXPECT_EQ(link->closes(), 1);
    EXPECT_TRUE(session->stopped());
    link->clearSent();
    logs.clear();
    const size_t calls = overlay->calls.size();
    link->deliver("say", JSONValue::object({{"text", JSONValue("late")}}));
    link->deliver("computer.commands",
                  JSONValue::object(
                      {{"cmds", JSONValue::array({JSONValue::object({{"cmd_id", JSONValue("c1")},
                                                                     {"line", JSONValue("click 1 1")},
                                                                     {"mode", JSONValue("dry-run")}})})}}));
    link->end("gone");
    settle();
    frame();
    EXPECT_EQ(overlay->calls.size(), calls);
    EXPECT_TRUE(link->envelopes("media.frame.meta").empty());
    EXPECT_TRUE(results().empty());
    EXPECT_TRUE(disconnects.empty());
    EXPECT_TRUE(logs.empty());
}

TEST_F(ClientSessionTest, ALinkThatEndsReportsOnceAndClosesTheSession) {
    open();
    link->end("closed (1006)");
    settle();
    EXPECT_EQ(disconnects, (std::vector<std::string>{"closed (1006)"}));
    EXPECT_EQ(disconnectKinds, (std::vector{DisconnectReason::Kind::closed}));
    EXPECT_TRUE(session->stopped());
    EXPECT_EQ(link->closes(), 1);
}

TEST_F(ClientSessionTest, ASessionWithoutCallbacksActsTheSameTowardsTheBrain) {
    make();
    session->events() = SessionEvents();
    session->start();
    link->open();
    settle();
    frame();
    commands({{"c1", "click 10 10"}});
    ASSERT_EQ(results().size(), 1u);
    EXPECT_EQ(*results()[0]["ok"], JSONValue(true));
    EXPECT_EQ(link->envelopes("media.frame.meta").size(), 1u);
}

}  // namespace
}  // namespace taluvar
