// The stand-in brain found through brain.json, started by BrainProcess, and
// talked to over BrainConnection.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "StandInBrain.h"
#include "client/brain/BrainConnection.h"
#include "client/brain/BrainProcess.h"
#include "client/runtime/QtMainThreadDispatcher.h"
#include "client/runtime/Spawn.h"
#include "core/commands/CommandParser.h"
#include "core/wire/CommandRecords.h"
#include "core/wire/FrameMeta.h"
#include "core/wire/InputMode.h"
#include "core/wire/SessionCreate.h"
#include "core/wire/StatusRecords.h"
#include "core/wire/Taluvar.h"
#include "support/FreePort.h"
#include "support/QtEventLoop.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

#ifndef TALUVAR_SOURCE_DIR
#error "TALUVAR_SOURCE_DIR names the source tree"
#endif

using namespace taluvar;
namespace fs = std::filesystem;

namespace {

// The brain is a Python interpreter starting up: it gets more time than the default.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 30000) {
    return test::waitUntil(condition, timeoutMs);
}

// Every message the stand-in brain sends must read as the record its type names.
void expectReadsAsItsRecord(const Envelope& e) {
    SCOPED_TRACE(e.type + " " + e.data.write());
    if (e.type == "session.created") {
        EXPECT_NO_THROW((void)e.payload<SessionCreated>());
    } else if (e.type == "task.updated") {
        EXPECT_NO_THROW((void)e.payload<TaskUpdated>());
    } else if (e.type == "computer.label.updated") {
        EXPECT_NO_THROW((void)e.payload<LabelUpdated>());
    } else if (e.type == "say") {
        EXPECT_NO_THROW((void)e.payload<SayEvent>());
    } else if (e.type == "ink.draw") {
        EXPECT_NO_THROW((void)e.payload<InkDraw>());
    } else if (e.type == "clock.report") {
        EXPECT_NO_THROW((void)e.payload<ClockReport>());
    } else if (e.type == "computer.commands") {
        EXPECT_NO_THROW((void)e.payload<CommandsEvent>());
    } else {
        ADD_FAILURE() << "unexpected message type";
    }
}

Envelope envelope(std::string type, JSONValue data, std::optional<std::string> session = std::nullopt) {
    return Envelope{std::move(type), Envelope::newID(), std::move(session), 0.0, std::move(data)};
}

// An installation as `make app` makes it, inside a private XDG tree: a virtual
// environment of Debian's interpreter pointed at brain/, named by brain.json.
class BrainLinkE2E : public ::testing::Test {
  protected:
    static inline std::unique_ptr<test::TemporaryFolder> folder;
    static inline fs::path root;
    static inline std::unique_ptr<test::ScopedEnvironment> environment;

    static void SetUpTestSuite() {
        folder = std::make_unique<test::TemporaryFolder>("brainlink");
        root = folder->path();
        ASSERT_EQ(test::installStandInBrain(root), 0);
        environment = std::make_unique<test::ScopedEnvironment>();
        environment->set("XDG_DATA_HOME", (root / "data").string());
        environment->set("XDG_STATE_HOME", (root / "state").string());
    }
    static void TearDownTestSuite() {
        environment.reset();
        folder.reset();
    }

    void SetUp() override { test::qtApplication(); }

    BrainProcess::Outcome ensure(BrainProcess& brain, const std::string& url, const std::string& spec) {
        std::optional<BrainProcess::Outcome> outcome;
        brain.ensure(url, spec, {}, [&](BrainProcess::Outcome o) { outcome = o; });
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(BrainProcess::Outcome::failed("<none>"));
    }
};

}  // namespace

TEST_F(BrainLinkE2E, EnsureStartsTheBrainAndTheSessionOpens) {
    QtMainThreadDispatcher mainThread;
    BrainProcess brain(mainThread);
    ASSERT_TRUE(brain.settings().install);
    const int port = test::freePort();
    const std::string url = "ws://localhost:" + std::to_string(port) + "/v1/session";
    ASSERT_EQ(ensure(brain, url, "fake:demo"), BrainProcess::Outcome::started());

    BrainConnection connection(QUrl(QString::fromStdString(url)));
    std::vector<Envelope> events;
    std::vector<std::string> closes;
    connection.onEvent = [&](const Envelope& e) { events.push_back(e); };
    connection.onClose = [&](const std::string& reason) { closes.push_back(reason); };
    connection.onOpen = [&] {
        SessionCreate create(std::string(Taluvar::clientName), {DisplayInfo(1, 1280, 800, 1, 0, 0)},
                             InputMode::dryRun, "none");
        JSONValue data = JSONValue::from(create);
        data.set("drive_consent", false);
        connection.send(envelope("session.create", data));
    };
    connection.connect();
    ASSERT_TRUE(waitUntil([&] { return !events.empty() || !closes.empty(); }));
    ASSERT_TRUE(closes.empty()) << closes[0];
    ASSERT_EQ(events[0].type, "session.created");
    const SessionCreated created = events[0].payload<SessionCreated>();
    EXPECT_FALSE(created.session.empty());
    EXPECT_EQ(created.provider, "fake:demo");

    // One request plays the scripted task; every command gets its result.
    // The commands must be dry-run lines the parser accepts inside this frame.
    FrameMeta meta(9, 640, 400, 1, 1, std::vector<int64_t>{0, 0, 640, 400});
    connection.send(envelope("media.frame.meta", JSONValue::from(meta), created.session));
    connection.send(envelope("input.text.append", JSONValue::Object{{"text", "show me"}}, created.session));
    size_t seen = 1;
    bool done = false;
    size_t commands = 0;
    ASSERT_TRUE(waitUntil([&] {
        for (; seen < events.size(); ++seen) {
            const Envelope& e = events[seen];
            expectReadsAsItsRecord(e);
            if (e.type == "computer.commands") {
                for (const WireCommand& command : e.payload<CommandsEvent>().commandsWithBatchFrame()) {
                    ++commands;
                    EXPECT_EQ(command.mode, "dry-run");
                    EXPECT_EQ(command.frame_seq, 9u);
                    std::optional<ParsedLine> parsed = CommandParser::parse(command.line, 640, 400, 0);
                    EXPECT_TRUE(parsed && parsed->command()) << command.line << " is prose or refused";
                }
                for (const JSONValue& cmd : *(*e.data["cmds"]).asArray()) {
                    JSONValue result = JSONValue::Object{{"cmd_id", *cmd["cmd_id"]},
                                                         {"ok", true},
                                                         {"at", 1.0},
                                                         {"observed", JSONValue::Object{}}};
                    connection.send(envelope("computer.command.results",
                                             JSONValue::Object{{"results", JSONValue::Array{result}}},
                                             created.session));
                }
            }
            if (e.type == "task.updated" && e.data["state"]->asString() == "done") done = true;
        }
        return done || !closes.empty();
    }));
    EXPECT_TRUE(closes.empty());
    int clockReports = 0;
    for (const Envelope& e : events) clockReports += e.type == "clock.report";
    EXPECT_GE(commands, 3u);
    EXPECT_EQ(clockReports, static_cast<int>(commands));

    connection.close();
    ASSERT_TRUE(waitUntil([&] { return !closes.empty(); }));
    brain.stop();
    EXPECT_FALSE(BrainProcess::listening("127.0.0.1", port));
}

TEST_F(BrainLinkE2E, OtherProvidersAreRefusedWithTheBrainsOwnLine) {
    QtMainThreadDispatcher mainThread;
    BrainProcess brain(mainThread);
    EXPECT_EQ(ensure(brain, "ws://127.0.0.1:" + std::to_string(test::freePort()) + "/v1/session",
                     "anthropic:claude-haiku-5-5"),
              BrainProcess::Outcome::failed("The brain stopped: This brain plays only the Demo provider; it "
                                            "cannot run anthropic:claude-haiku-5-5"));
    EXPECT_FALSE(brain.process());
}

TEST_F(BrainLinkE2E, ABrainThatDiesReadsAsALostLinkNotAClose) {
    QtMainThreadDispatcher mainThread;
    BrainProcess brain(mainThread);
    const int port = test::freePort();
    const std::string url = "ws://127.0.0.1:" + std::to_string(port) + "/v1/session";
    ASSERT_EQ(ensure(brain, url, "fake:demo"), BrainProcess::Outcome::started());
    ASSERT_TRUE(brain.process());

    BrainConnection connection(QUrl(QString::fromStdString(url)));
    bool opened = false;
    std::vector<std::string> closes;
    connection.onOpen = [&] { opened = true; };
    connection.onClose = [&](const std::string& reason) { closes.push_back(reason); };
    connection.connect();
    ASSERT_TRUE(waitUntil([&] { return opened || !closes.empty(); }));
    ASSERT_TRUE(opened) << closes[0];

    ASSERT_EQ(kill(-*brain.process(), SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return !closes.empty(); }));
    EXPECT_EQ(closes, std::vector<std::string>{"The remote host closed the connection"});
    brain.stop();
}
