// The application state bound to a real client session on the X display, in
// dry run, against the scripted brain the test plays: queued requests, tasks,
// their steps and timings, and the history file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "AppStateRig.h"
#include "app/state/HistoryStore.h"
#include "core/wire/Envelope.h"
#include "core/wire/JSONValue.h"
#include "support/LineChild.h"
#include "support/QtEventLoop.h"

#if !defined(TALUVAR_SCRIPTED_BRAIN) || !defined(TALUVAR_BRAIN_PYTHON)
#error "the scripted brain must be named"
#endif

namespace taluvar {
namespace {

// The scripted brain (tests/e2e/brain/scripted_brain.py) as a child process:
// its report lines gathered by a reader thread, read from the Qt event loop.
class ScriptedBrainProcess {
  public:
    ScriptedBrainProcess() : m_child({TALUVAR_BRAIN_PYTHON, "-u", TALUVAR_SCRIPTED_BRAIN}) {}

    // The port it listens on, once it says; 0 when it never does.
    int port() {
        int port = 0;
        (void)test::waitUntil(
            [&] {
                for (const std::string& line : m_child.lines())
                    if (line.rfind("{\"port\"", 0) == 0)
                        port = int(*JSONValue::parse(line)["port"]->asDouble());
                return port != 0 || m_child.closed();
            },
            30000);
        return port;
    }
    void send(const std::string& type, JSONValue data) {
        Envelope e{type, Envelope::newID(), std::nullopt, 0, std::move(data)};
        m_child.writeLine(JSONValue::object({{"send", JSONValue::parse(e.encoded())}}).write());
    }
    void closeLink() { m_child.writeLine("{\"close\": true}"); }
    // Every envelope received so far, in order.
    [[nodiscard]] std::vector<Envelope> received() {
        std::vector<Envelope> out;
        for (const std::string& line : m_child.lines()) {
            if (line.rfind("{\"text\"", 0) != 0) continue;
            try {
                out.push_back(JSONValue::parse(line)["text"]->decode<Envelope>());
            } catch (const std::exception&) {
            }
        }
        return out;
    }
    // The first envelope of the type from index `from` of received(), running
    // the event loop while it waits; its index.
    std::optional<size_t> waitFor(const std::string& type, size_t from = 0, int timeoutMs = 15000) {
        std::optional<size_t> at;
        (void)test::waitUntil(
            [&] {
                auto all = received();
                for (size_t i = from; i < all.size(); ++i) {
                    if (all[i].type == type) {
                        at = i;
                        return true;
                    }
                }
                return m_child.closed();
            },
            timeoutMs);
        return at;
    }

  private:
    test::LineChild m_child;
};

JSONValue command(const std::string& id, const std::string& line) {
    return JSONValue::object(
        {{"cmd_id", JSONValue(id)}, {"line", JSONValue(line)}, {"mode", JSONValue("dry-run")}});
}

const TaskRecord* taskIn(const std::vector<TaskRecord>& tasks, const std::string& id) {
    auto it = std::find_if(tasks.begin(), tasks.end(), [&](const TaskRecord& t) { return t.id == id; });
    return it == tasks.end() ? nullptr : &*it;
}

// The history file's tasks, or none while it is missing or does not decode.
std::vector<TaskRecord> historyOnDisk() {
    std::ifstream in(UserFolders::historyFile());
    if (!in) return {};
    std::stringstream text;
    text << in.rdbuf();
    try {
        return HistoryStore::decode(text.str());
    } catch (const std::exception&) {
        return {};
    }
}

class AppSessionE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        test::qtApplication();
        ASSERT_TRUE(rig.unusable().empty()) << rig.unusable();
        port = brain.port();
        ASSERT_GT(port, 0) << "the scripted brain did not listen";
        // The Demo provider needs no key; the test plays the brain, so none is started.
        rig.storeSetting("provider", JSONValue("Demo"));
        rig.storeSetting("model", JSONValue("demo"));
        rig.storeSetting("autoStartBrain", JSONValue(false));
        rig.storeSetting("brainURL", JSONValue("ws://127.0.0.1:" + std::to_string(port) + "/v1/session"));
        rig.make(nullptr);
    }
    void TearDown() override {
        if (rig.state) rig.state->connection().shutdown();
        rig.state.reset();
    }
    AppState& state() { return *rig.state; }

    // Types the request while no session is up; answers the handshake once the
    // session asks for it, and waits for the request to arrive.
    void askAndConnect(const std::string& request) {
        ASSERT_FALSE(state().status().is(ConnectionStatus::Kind::connected));
        state().ask(request, true);
        auto create = brain.waitFor("session.create");
        ASSERT_TRUE(create) << "no session.create\n" << rig.log();
        const Envelope createEnvelope = brain.received()[*create];
        EXPECT_EQ(*createEnvelope.data["mode"], JSONValue("dry-run"));
        // Until the brain has answered, the request waits in the state.
        EXPECT_EQ(state().pendingText(), std::vector<std::string>{request});
        EXPECT_TRUE(state().status().is(ConnectionStatus::Kind::connecting));
        createdAt = brain.received().size();
        brain.send("session.created",
                   JSONValue::object({{"session", JSONValue("e2e")}, {"provider", JSONValue("fake:demo")}}));
        auto text = brain.waitFor("input.text.append");
        ASSERT_TRUE(text) << "the queued request never reached the brain\n" << rig.log();
        EXPECT_GE(*text, createdAt) << "the request went out before the session was created";
        EXPECT_EQ(*brain.received()[*text].data["text"], JSONValue(request));
        EXPECT_TRUE(state().pendingText().empty());
        EXPECT_TRUE(state().status().is(ConnectionStatus::Kind::connected));
    }

    // The sequence number of the newest frame the session has sent.
    std::optional<double> newestFrame() {
        auto at = brain.waitFor("media.frame.meta", createdAt);
        if (!at) return std::nullopt;
        std::optional<double> seq;
        for (const Envelope& e : brain.received())
            if (e.type == "media.frame.meta") seq = e.data["seq"]->asDouble();
        return seq;
    }

    // Sends the batch and waits until the state has recorded a step for each command.
    void runSteps(const std::string& taskID, const std::vector<JSONValue>& cmds) {
        auto seq = newestFrame();
        ASSERT_TRUE(seq) << "no frame reached the brain\n" << rig.log();
        brain.send("computer.commands", JSONValue::object({{"cmds", JSONValue(JSONValue::Array(cmds))},
                                                           {"frame_seq", JSONValue(*seq)}}));
        ASSERT_TRUE(test::waitUntil(
            [&] {
                const TaskRecord* task = taskIn(state().book().tasks(), taskID);
                return task && task->steps.size() == cmds.size();
            },
            15000))
            << "the commands' steps never showed in the task\n"
            << rig.log();
    }

    test::TemporaryFolder folder{"appsession"};
    test::AppStateRig rig{folder.path()};
    ScriptedBrainProcess brain;
    int port = 0;
    size_t createdAt = 0;
};

TEST_F(AppSessionE2E, ARequestTypedBeforeTheSessionIsUpIsNotLostAndItsTimedStepsReachTheHistoryFile) {
    const std::string request = "Show me where the settings are";
    ASSERT_NO_FATAL_FAILURE(askAndConnect(request));

    brain.send("task.updated", JSONValue::object({{"task_id", JSONValue("t1")},
                                                  {"state", JSONValue("active")},
                                                  {"title", JSONValue(request)},
                                                  {"notes", JSONValue::array({JSONValue("Looking")})}}));
    ASSERT_TRUE(test::waitUntil([&] { return taskIn(state().book().tasks(), "t1") != nullptr; }, 15000));
    ASSERT_NO_FATAL_FAILURE(runSteps(
        "t1", {command("c1", "move 40 40"), command("c2", "click 60 60"), command("c3", "wait 20")}));
    // The steps show in the task as the results leave; the brain reads them a moment later.
    auto resultsReceived = [&] {
        std::vector<JSONValue> out;
        for (const Envelope& e : brain.received()) {
            if (e.type != "computer.command.results") continue;
            for (const JSONValue& r : *e.data["results"]->asArray()) out.push_back(r);
        }
        return out;
    };
    EXPECT_TRUE(test::waitUntil([&] { return resultsReceived().size() >= 3; }, 15000));
    std::vector<JSONValue> results = resultsReceived();
    for (const JSONValue& r : results) EXPECT_EQ(*r["ok"], JSONValue(true)) << r.write();
    EXPECT_EQ(results.size(), 3u);

    // Each step's path, and its timing, distinct per step and per phase.
    struct Timing {
        const char* id;
        const char* via;
        double obs, net, inf, disp;
    };
    const Timing timings[] = {
        {"c1", "dry-run", 11, 12, 13, 14}, {"c2", "dry-run", 21, 22, 23, 24}, {"c3", "noop", 31, 32, 33, 34}};
    for (const Timing& t : timings) {
        brain.send("clock.report", JSONValue::object({{"cmd_id", JSONValue(t.id)},
                                                      {"obs", JSONValue(t.obs)},
                                                      {"net", JSONValue(t.net)},
                                                      {"inf", JSONValue(t.inf)},
                                                      {"disp", JSONValue(t.disp)}}));
    }
    brain.send("task.updated", JSONValue::object({{"task_id", JSONValue("t1")},
                                                  {"state", JSONValue("done")},
                                                  {"title", JSONValue(request)},
                                                  {"notes", JSONValue::array({JSONValue("Found them")})}}));

    auto finished = [&](const std::vector<TaskRecord>& tasks) {
        const TaskRecord* task = taskIn(tasks, "t1");
        return task && task->state == "done" && task->steps.size() == 3 && task->steps.back().act == 34.0;
    };
    ASSERT_TRUE(test::waitUntil([&] { return finished(state().book().tasks()); }, 15000))
        << "the task never finished with its timings\n"
        << rig.log();
    ASSERT_TRUE(test::waitUntil([&] { return finished(historyOnDisk()); }, 15000))
        << "history.json never held the finished task";

    for (const std::vector<TaskRecord>& tasks : {state().book().tasks(), historyOnDisk()}) {
        const TaskRecord& task = *taskIn(tasks, "t1");
        EXPECT_EQ(task.title, request);
        EXPECT_EQ(task.mode, "dry-run");
        EXPECT_EQ(task.notes, std::vector<std::string>{"Found them"});
        ASSERT_TRUE(task.ended);
        EXPECT_GE(*task.ended, task.started);
        ASSERT_EQ(task.steps.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            const Step& step = task.steps[i];
            SCOPED_TRACE(step.id);
            EXPECT_EQ(step.id, timings[i].id);
            EXPECT_TRUE(step.ok);
            EXPECT_EQ(step.status, Step::Status::done);
            EXPECT_EQ(step.via, timings[i].via);
            EXPECT_EQ(step.see, timings[i].obs);
            EXPECT_EQ(step.send, timings[i].net);
            EXPECT_EQ(step.think, timings[i].inf);
            EXPECT_EQ(step.act, timings[i].disp);
        }
        EXPECT_EQ(task.steps[1].line, "click 60 60");
    }
    EXPECT_EQ(rig.modes, std::vector<InputMode>{InputMode::dryRun});
}

TEST_F(AppSessionE2E, ATaskCutOffByALostLinkIsStoppedWithAnEndInTheHistoryNotLeftActive) {
    ASSERT_NO_FATAL_FAILURE(askAndConnect("Open the file menu"));
    brain.send("task.updated", JSONValue::object({{"task_id", JSONValue("t2")},
                                                  {"state", JSONValue("active")},
                                                  {"title", JSONValue("Open the file menu")}}));
    ASSERT_NO_FATAL_FAILURE(runSteps("t2", {command("c1", "move 10 10")}));

    brain.closeLink();
    ASSERT_TRUE(
        test::waitUntil([&] { return state().status().is(ConnectionStatus::Kind::unreachable); }, 15000))
        << rig.log();
    auto stopped = [](const std::vector<TaskRecord>& tasks) {
        const TaskRecord* task = taskIn(tasks, "t2");
        return task && task->state == "stopped" && task->ended && *task->ended >= task->started;
    };
    EXPECT_TRUE(stopped(state().book().tasks()));
    EXPECT_FALSE(state().book().current()) << "the lost task still reads as the one under way";
    EXPECT_TRUE(test::waitUntil([&] { return stopped(historyOnDisk()); }, 15000))
        << "history.json still holds the task as active";
}

}  // namespace
}  // namespace taluvar
