// The command pump on its own: dry-run executors, a manual main thread and
// clock, and the session around it played by recording hooks.
#include <gtest/gtest.h>

#include "backends/sim/ManualDispatcher.h"
#include "backends/sim/ManualScheduler.h"
#include "client/input/RecordingPoster.h"
#include "client/session/CommandPump.h"

namespace taluvar {
namespace {

class PumpAlone : public ::testing::Test {
  protected:
    void SetUp() override {
        config.mode = InputMode::drive;
        config.driveConsent = true;
    }

    CommandPump& make() {
        auto uptime = [s = scheduler] { return static_cast<uint64_t>(s->now() * 1e9); };
        auto clock = std::make_shared<SessionClock>(uptime(), uptime);
        auto twinClock = std::make_shared<SessionClock>(uptime(), uptime);
        // Drive mode that posts into a recording: what it holds stays held.
        auto session = std::make_shared<Executor>(config.mode, std::nullopt,
                                                  std::make_shared<RecordingPoster>(), *clock);
        auto twin = std::make_shared<Executor>(InputMode::dryRun, std::nullopt, nullptr, *twinClock);
        session->confineTo(work->threadId());
        twin->confineTo(work->threadId());
        CommandPump::Hooks hooks;
        hooks.onMain = [d = dispatcher](std::function<void()> w) { d->post(std::move(w)); };
        hooks.mapping = [this](std::optional<uint32_t> seq) {
            mappingsAsked.push_back(seq);
            return std::optional<Mapping>(Mapping(1280, 800, DisplayGeometry{1, 0, 0, 1280, 800, 1}));
        };
        hooks.stale = [this](std::optional<uint32_t>, PixelPoint p) { return staleX && p.x == *staleX; };
        hooks.finished = [this](const WireCommand& c, const ExecOutcome& o) {
            done.push_back(c.cmd_id + (o.ok ? " ok" : " " + o.error.value_or("")));
        };
        hooks.log = [this](const std::string& line) { logs.push_back(line); };
        pump = std::make_unique<CommandPump>(config, CommandPump::Executors{session, twin, clock, twinClock},
                                             work, scheduler, hooks);
        return *pump;
    }

    void settle() {
        for (int round = 0; round < 100; ++round) {
            work->sync([] {});
            if (dispatcher->runPending() == 0) return;
        }
        ADD_FAILURE() << "the pump never settled";
    }

    static WireCommand drive(std::string id, std::string line) {
        return WireCommand(std::move(id), std::move(line), std::nullopt, std::string("drive"));
    }
    static WireCommand dry(std::string id, std::string line, std::optional<uint32_t> seq = std::nullopt) {
        return WireCommand(std::move(id), std::move(line), seq, std::string("dry-run"));
    }

    SessionConfig config;
    std::shared_ptr<sim::ManualDispatcher> dispatcher = std::make_shared<sim::ManualDispatcher>();
    std::shared_ptr<sim::ManualScheduler> scheduler = std::make_shared<sim::ManualScheduler>(10.0);
    std::shared_ptr<SerialQueue> work = std::make_shared<SerialQueue>("taluvar.exec");
    std::unique_ptr<CommandPump> pump;
    std::optional<int64_t> staleX;
    std::vector<std::optional<uint32_t>> mappingsAsked;
    std::vector<std::string> done, logs;
};

TEST_F(PumpAlone, RunsInOrderOneAtATimeAndKeepsWhatIsHeld) {
    CommandPump& p = make();
    p.enqueue({drive("h1", "hold shift"), dry("c2", "click 5 5", 7)});
    EXPECT_TRUE(p.busy());
    EXPECT_TRUE(done.empty());  // the outcome comes back through the main thread
    settle();
    EXPECT_EQ(done, (std::vector<std::string>{"h1 ok", "c2 ok"}));
    EXPECT_EQ(mappingsAsked, (std::vector<std::optional<uint32_t>>{std::nullopt, 7}));
    EXPECT_FALSE(p.busy());
    EXPECT_EQ(p.held(), std::vector<std::string>{"shift"});
}

TEST_F(PumpAlone, RefusalsNameTheirCause) {
    config.driveConsent = false;
    CommandPump& p = make();
    staleX = 30;
    p.enqueue({WireCommand("m1", "click 5 5", std::nullopt, std::string("drive")),
               WireCommand("m2", "click 5 5", std::nullopt, std::string("background")),
               WireCommand("m3", "click 5 5"), dry("b4", "frobnicate"), dry("s5", "click 30 30")});
    settle();
    ASSERT_EQ(done.size(), 5u);
    EXPECT_EQ(done[0], "m1 mode_unavailable");
    EXPECT_EQ(done[1], "m2 mode_unavailable");
    EXPECT_EQ(done[2], "m3 mode_unavailable");
    EXPECT_EQ(done[3].rfind("b4 bad_command: ", 0), 0u) << done[3];
    EXPECT_EQ(done[4], "s5 stale_target");

    done.clear();
    p.setStopped(true);
    p.enqueue({dry("x6", "wait 1")});
    settle();
    EXPECT_EQ(done, std::vector<std::string>{"x6 mode_unavailable"});
}

// A halt reports what was dropped and let go of; what was running then never reports.
TEST_F(PumpAlone, AHaltDropsTheQueueAndForgetsTheCommandInFlight) {
    CommandPump& p = make();
    p.enqueue({drive("h1", "hold shift")});
    settle();
    p.enqueue({dry("w2", "wait 1000"), dry("c3", "click 5 5")});
    settle();
    ASSERT_TRUE(p.busy());

    std::optional<InputNack> nack = p.halt(NackScope::userInput);
    ASSERT_TRUE(nack);
    EXPECT_EQ(nack->scope, NackScope::userInput);
    EXPECT_EQ(nack->cmd_ids, (std::vector<std::string>{"w2", "c3"}));
    EXPECT_EQ(nack->released, std::vector<std::string>{"shift"});
    EXPECT_FALSE(p.busy());
    EXPECT_TRUE(p.held().empty());

    scheduler->advanceSeconds(2);
    settle();
    EXPECT_EQ(done, std::vector<std::string>{"h1 ok"});

    // Nothing to report: silent, but for Esc, which always answers.
    EXPECT_FALSE(p.halt(NackScope::userInput));
    EXPECT_FALSE(p.halt(std::nullopt));
    std::optional<InputNack> escape = p.halt(NackScope::escape);
    ASSERT_TRUE(escape);
    EXPECT_TRUE(escape->cmd_ids.empty());
}

TEST_F(PumpAlone, ADryRunSessionsResultListsThePlannedEventsUpToItsLimit) {
    config.mode = InputMode::dryRun;
    CommandPump& p = make();
    ExecOutcome outcome = ExecOutcome::done(ExecVia::noop, 12.0);
    for (size_t i = 0; i < CommandPump::plannedShown + 3; ++i)
        outcome.planned.emplace_back(OSEvent::Kind::sleep);
    CommandResult result = p.result(dry("t1", "type abc"), outcome);
    EXPECT_EQ(result.cmd_id, "t1");
    EXPECT_TRUE(result.ok);
    ASSERT_TRUE(result.observed);
    const JSONValue* planned = (*result.observed)["planned"];
    ASSERT_TRUE(planned && planned->asArray());
    EXPECT_EQ(planned->asArray()->size(), CommandPump::plannedShown);
}

}  // namespace
}  // namespace taluvar
