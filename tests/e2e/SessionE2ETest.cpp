// The client session on the real X display: a scripted brain (Python) plays
// the brain, the session host runs the session as the application would, and
// the small Qt test application is what the agent works on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backends/x11/X11Connection.h"
#include "core/wire/AXRecords.h"
#include "core/wire/CommandRecords.h"
#include "core/wire/Envelope.h"
#include "core/wire/FrameMeta.h"
#include "core/wire/JSONValue.h"
#include "support/LineChild.h"

#if !defined(TALUVAR_SESSION_HOST) || !defined(TALUVAR_AX_TEST_APP) || !defined(TALUVAR_SCRIPTED_BRAIN) || \
    !defined(TALUVAR_BRAIN_PYTHON)
#error "the session host, the test application and the scripted brain must be named"
#endif

namespace taluvar {
namespace {

using namespace std::chrono_literals;

// The scripted brain: what the session sent, and a way to answer.
class ScriptedBrain {
  public:
    ScriptedBrain() : m_child({TALUVAR_BRAIN_PYTHON, "-u", TALUVAR_SCRIPTED_BRAIN}) {}

    int port() {
        auto at = m_child.waitFor(0, [](const std::string& l) { return l.rfind("{\"port\"", 0) == 0; });
        if (!at) return 0;
        return int(*JSONValue::parse(m_child.lines()[*at])["port"]->asDouble());
    }
    void send(const std::string& type, JSONValue data) {
        Envelope e{type, Envelope::newID(), std::nullopt, 0, std::move(data)};
        m_child.writeLine(JSONValue::object({{"send", JSONValue::parse(e.encoded())}}).write());
    }
    // The next envelope of the type after those already taken, that passes the test.
    std::optional<Envelope> next(const std::string& type, std::chrono::milliseconds timeout = 15s,
                                 const std::function<bool(const Envelope&)>& test = {}) {
        auto at = m_child.waitFor(
            m_cursor,
            [&](const std::string& line) {
                auto e = envelopeOf(line);
                return e && e->type == type && (!test || test(*e));
            },
            timeout);
        if (!at) return std::nullopt;
        m_cursor = *at + 1;
        return envelopeOf(m_child.lines()[*at]);
    }
    // Every envelope of the type seen so far.
    std::vector<Envelope> all(const std::string& type) {
        std::vector<Envelope> out;
        for (const std::string& line : m_child.lines())
            if (auto e = envelopeOf(line); e && e->type == type) out.push_back(*e);
        return out;
    }
    [[nodiscard]] std::vector<std::string> lines() { return m_child.lines(); }

  private:
    static std::optional<Envelope> envelopeOf(const std::string& line) {
        if (line.rfind("{\"text\"", 0) != 0) return std::nullopt;
        try {
            return JSONValue::parse(line)["text"]->decode<Envelope>();
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

    test::LineChild m_child;
    size_t m_cursor = 0;
};

struct PointerState {
    int16_t x = 0, y = 0;
    uint16_t mask = 0;
};

PointerState pointer() {
    auto conn = X11Connection::open();
    if (!conn) return {};
    xcb_connection_t* c = conn.value()->get();
    auto* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, conn.value()->root()), nullptr);
    PointerState p;
    if (reply) {
        p = {reply->root_x, reply->root_y, reply->mask};
        std::free(reply);
    }
    return p;
}

JSONValue command(const std::string& id, const std::string& line, const std::string& mode) {
    return JSONValue::object(
        {{"cmd_id", JSONValue(id)}, {"line", JSONValue(line)}, {"mode", JSONValue(mode)}});
}

class SessionE2E : public ::testing::Test {
  protected:
    // Starts the test application and a session in the mode, through the handshake and the first frame.
    void startSession(const std::string& mode, bool consent) {
        ASSERT_TRUE(testApp.waitFor(0, [](const std::string& l) { return l == "ready"; }))
            << "the test application did not start: run inside scripts/with-session";
        const int port = brain.port();
        ASSERT_GT(port, 0) << "the scripted brain did not listen";
        std::vector<std::string> args{TALUVAR_SESSION_HOST, "--url",
                                      "ws://127.0.0.1:" + std::to_string(port) + "/v1/session", "--mode",
                                      mode};
        if (consent) args.emplace_back("--consent");
        host.emplace(args);
        auto create = brain.next("session.create");
        ASSERT_TRUE(create) << "no session.create";
        EXPECT_EQ(*create->data["mode"], JSONValue(mode));
        EXPECT_EQ(*create->data["drive_consent"], JSONValue(consent));
        brain.send("session.created", JSONValue::object({{"session", JSONValue("e2e")}}));
        auto meta = brain.next("media.frame.meta");
        ASSERT_TRUE(meta) << "no frame";
        frame = meta->data.decode<FrameMeta>();
    }

    // The test application's elements, once its window is on screen and in a frame.
    std::vector<AXElementInfo> elements() {
        for (int attempt = 0; attempt < 40; ++attempt) {
            const std::string id = "q" + std::to_string(attempt);
            brain.send("ax.query", JSONValue::object({{"query_id", JSONValue(id)},
                                                      {"app", JSONValue("taluvar_ax_test_app")}}));
            auto result = brain.next("ax.result", 15s,
                                     [&](const Envelope& e) { return *e.data["query_id"] == JSONValue(id); });
            if (!result) return {};
            AXResult r = result->data.decode<AXResult>();
            bool found = false;
            for (const auto& e : r.elements) found = found || e.title == "Press Me";
            if (found) {
                axResult = r;
                return r.elements;
            }
            std::this_thread::sleep_for(250ms);
        }
        return {};
    }
    std::optional<AXElementInfo> element(const std::string& role, const std::string& title) {
        for (const auto& e : axResult.elements)
            if (e.role == role && e.title == title) return e;
        return std::nullopt;
    }
    static std::string clickAt(const AXElementInfo& e) {
        return "click " + std::to_string(e.x + e.w / 2) + " " + std::to_string(e.y + e.h / 2);
    }

    // Sends one batch and waits for the result of each command.
    std::vector<CommandResult> run(const std::vector<JSONValue>& cmds) {
        brain.send("computer.commands", JSONValue::object({{"cmds", JSONValue(JSONValue::Array(cmds))},
                                                           {"frame_seq", JSONValue(double(frame.seq))}}));
        std::vector<CommandResult> out;
        for (size_t i = 0; i < cmds.size(); ++i) {
            auto r = brain.next("computer.command.results");
            if (!r) break;
            auto list = r->data.decode<CommandResults>().results;
            EXPECT_EQ(list.size(), 1u);
            out.insert(out.end(), list.begin(), list.end());
        }
        return out;
    }
    bool appSays(const std::string& line) {
        return testApp
            .waitFor(
                0, [&](const std::string& l) { return l == line; }, 10s)
            .has_value();
    }

    test::LineChild testApp{{TALUVAR_AX_TEST_APP}};
    ScriptedBrain brain;
    std::optional<test::LineChild> host;
    FrameMeta frame;
    AXResult axResult;
};

TEST_F(SessionE2E, FramesAndTheAccessibilityTreeReachTheBrain) {
    startSession("background", false);
    // Every jpeg frame is followed by its record.
    auto lines = brain.lines();
    std::optional<uint32_t> lastJpeg;
    bool paired = false;
    for (const std::string& line : lines) {
        if (line.rfind("{\"binary\"", 0) == 0) {
            JSONValue b = *JSONValue::parse(line)["binary"];
            EXPECT_EQ(*b["kind"], JSONValue(1.0));
            EXPECT_GT(*b["size"]->asDouble(), 100);
            lastJpeg = uint32_t(*b["seq"]->asDouble());
        } else if (line.find("\"media.frame.meta\"") != std::string::npos) {
            ASSERT_TRUE(lastJpeg) << "a record before its frame";
            EXPECT_EQ(*JSONValue::parse(line)["text"]->decode<Envelope>().data["seq"],
                      JSONValue(double(*lastJpeg)));
            paired = true;
        }
    }
    EXPECT_TRUE(paired);
    ASSERT_FALSE(elements().empty()) << "the test application never showed in an ax.result";
    // The process name, cut to 15 characters by the kernel.
    EXPECT_EQ(axResult.app.value_or("").rfind("taluvar_ax_test", 0), 0u) << axResult.app.value_or("<none>");
    EXPECT_TRUE(element("AXButton", "Press Me"));
    EXPECT_TRUE(element("AXTextField", "Name"));
    ASSERT_TRUE(axResult.frame);
    EXPECT_EQ(axResult.windows->size(), 1u);
}

TEST_F(SessionE2E, InBackgroundModeAClickPressesTheButtonAndTypingFillsTheFieldWithoutMovingThePointer) {
    startSession("background", false);
    ASSERT_FALSE(elements().empty());
    auto button = element("AXButton", "Press Me");
    auto field = element("AXTextField", "Name");
    ASSERT_TRUE(button && field);
    PointerState before = pointer();
    auto results = run({command("c1", clickAt(*button), "background")});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].ok) << results[0].error.value_or("");
    EXPECT_EQ(*(*results[0].observed)["via"], JSONValue("ax-press"));
    EXPECT_TRUE(appSays("pressed 1"));
    results = run({command("c2", clickAt(*field), "background"), command("c3", "type Ada", "background")});
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0].ok && results[1].ok) << results[1].error.value_or("");
    EXPECT_TRUE(appSays("name Ada"));
    PointerState after = pointer();
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
}

TEST_F(SessionE2E, InDriveModeWithConsentAClickAndTypedTextArriveThroughXTest) {
    startSession("drive", true);
    ASSERT_FALSE(elements().empty());
    auto button = element("AXButton", "Press Me");
    auto field = element("AXTextField", "Name");
    ASSERT_TRUE(button && field);
    auto results = run({command("c1", clickAt(*button), "drive")});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].ok) << results[0].error.value_or("");
    EXPECT_EQ(*(*results[0].observed)["via"], JSONValue("hid-events"));
    EXPECT_TRUE(appSays("pressed 1"));
    // As a brain would, it gives the window manager a moment to move the focus.
    results = run({command("c2", clickAt(*field), "drive"), command("w3", "wait 300", "drive"),
                   command("c4", "type Bob", "drive")});
    ASSERT_EQ(results.size(), 3u);
    EXPECT_TRUE(results[2].ok) << results[2].error.value_or("");
    EXPECT_TRUE(appSays("name Bob"));
}

TEST_F(SessionE2E, AnotherXTestClientTypingDuringASlowBatchTakesOver) {
    startSession("drive", true);
    // Once the first result is back, the slow wait is under way.
    brain.send("computer.commands",
               JSONValue::object({{"cmds", JSONValue::array({command("c0", "wait 10", "drive"),
                                                             command("w1", "wait 5000", "drive"),
                                                             command("c2", "move 5 5", "drive")})}}));
    ASSERT_TRUE(brain.next("computer.command.results"));
    test::LineChild user({"/usr/bin/xdotool", "key", "shift"});
    EXPECT_EQ(user.wait(), 0);
    auto nack = brain.next("computer.input.nack", 5s);
    ASSERT_TRUE(nack) << "the session did not notice the user";
    InputNack n = nack->data.decode<InputNack>();
    EXPECT_EQ(n.scope, NackScope::userInput);
    EXPECT_EQ(n.cmd_ids, (std::vector<std::string>{"w1", "c2"}));
    auto results = run({command("c3", "wait 10", "drive")});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].cmd_id, "c3") << "the dropped batch must not answer";
    EXPECT_EQ(brain.all("computer.command.results").size(), 2u);
}

TEST_F(SessionE2E, TerminationWhileTheMouseButtonIsHeldLeavesNothingHeld) {
    startSession("drive", true);
    auto results = run({command("c1", "move 5 5", "drive"), command("c2", "hold mouse", "drive")});
    ASSERT_EQ(results.size(), 2u);
    ASSERT_TRUE(results[1].ok) << results[1].error.value_or("");
    EXPECT_NE(pointer().mask & XCB_BUTTON_MASK_1, 0) << "the button should be down now";
    ::kill(host->pid(), SIGTERM);
    int status = host->wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(pointer().mask & XCB_BUTTON_MASK_1, 0) << "the button is still held on the X server";
}

}  // namespace
}  // namespace taluvar
