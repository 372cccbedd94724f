// The requests on their own, the session played by recording hooks.
#include "client/session/SessionRequests.h"

#include <gtest/gtest.h>

#include <regex>

#include "backends/sim/ManualDispatcher.h"
#include "backends/sim/SimDesktop.h"
#include "client/session/InkMarks.h"
#include "support/session/RecordingOverlay.h"

namespace taluvar {
namespace {

class SessionRequestsTest : public ::testing::Test {
  protected:
    SessionRequests& make(bool withOverlay = true) {
        Platform platform = desktop->platform();
        auto apps = std::make_shared<Apps>(*platform.workspace, *platform.windows, 0);
        auto clock = std::make_shared<SessionClock>(0, [] { return uint64_t{0}; });
        SessionRequests::Hooks hooks;
        hooks.onMain = [d = dispatcher](std::function<void()> w) { d->post(std::move(w)); };
        hooks.answer = [](const AXResult&) {};
        hooks.reply = [this](const ConfirmReply& r) {
            replies.push_back(r.confirm_id + (r.approved ? " yes" : " no"));
        };
        hooks.latest = [this] { return latest; };
        hooks.bound = [] { return std::optional<ProcessIdentity>(); };
        hooks.busy = [this] { return busy; };
        hooks.stopped = [] { return false; };
        events.log = [this](const std::string& line) { logs.push_back(line); };
        requests = std::make_unique<SessionRequests>(config, platform, apps, axWork, clock,
                                                     withOverlay ? overlay.get() : nullptr, events, hooks);
        return *requests;
    }

    std::shared_ptr<sim::SimDesktop> desktop = sim::SimDesktop::create();
    std::shared_ptr<sim::ManualDispatcher> dispatcher = std::make_shared<sim::ManualDispatcher>();
    std::shared_ptr<SerialQueue> axWork = std::make_shared<SerialQueue>("taluvar.ax");
    std::shared_ptr<support::RecordingOverlay> overlay = std::make_shared<support::RecordingOverlay>();
    SessionConfig config;
    SessionEvents events;
    std::unique_ptr<SessionRequests> requests;
    std::optional<Mapping> latest;
    bool busy = false;
    std::vector<std::string> replies, logs;
};

TEST_F(SessionRequestsTest, WithoutTheBuddyTheConfirmPolicyAnswersAtOnce) {
    struct Case {
        std::optional<bool> policy;
        std::string reply;
    };
    for (const Case& c : {Case{std::nullopt, "k1 no"}, Case{false, "k1 no"}, Case{true, "k1 yes"}}) {
        config.autoConfirm = c.policy;
        replies.clear();
        make(false).confirm(ConfirmRequest{"k1", std::nullopt, "Delete?", 10});
        EXPECT_EQ(replies, std::vector<std::string>{c.reply});
    }
    // With the buddy the user answers, within the countdown it may show.
    config.confirmCountdown = 4;
    replies.clear();
    make().confirm(ConfirmRequest{"k2", std::nullopt, "Send?", 10});
    EXPECT_TRUE(replies.empty());
    ASSERT_EQ(overlay->confirmations.size(), 1u);
    EXPECT_EQ(overlay->confirmations[0].countdown, 4);
}

TEST_F(SessionRequestsTest, InkNeedsAFrameAndEachMarkHasAFreshID) {
    SessionRequests& r = make();
    InkDraw draw{"circle", JSONValue::object({{"x", 10}, {"y", 10}, {"w", 20}, {"h", 20}}), std::nullopt,
                 2000};
    r.ink(draw);
    EXPECT_TRUE(overlay->marks.empty());  // no frame yet, so no place for it

    latest = Mapping(640, 400, DisplayGeometry{1, 0, 0, 1280, 800, 1});
    r.ink(draw);
    r.ink(draw);
    ASSERT_EQ(overlay->marks.size(), 2u);
    EXPECT_EQ(overlay->marks[0].rect, InkMarks::globalRect(draw, *latest));
    EXPECT_EQ(overlay->marks[0].until, overlay->mediaNow + 2);
    const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    EXPECT_TRUE(std::regex_match(overlay->marks[0].id, uuid)) << overlay->marks[0].id;
    EXPECT_NE(overlay->marks[0].id, overlay->marks[1].id);
}

TEST_F(SessionRequestsTest, LiveStateIsKeptWhileOnAndTheUserSpeakingShowsListening) {
    SessionRequests& r = make();
    r.liveState(LiveState{true, std::string("local"), std::nullopt, std::nullopt});
    ASSERT_TRUE(r.live());
    EXPECT_EQ(r.live()->provider, "local");
    overlay->current = support::RecordingOverlay::State::working;
    busy = true;
    r.liveActivity(LiveActivity{"user", true});
    EXPECT_EQ(overlay->current, support::RecordingOverlay::State::working);  // commands run: no change
    busy = false;
    r.liveActivity(LiveActivity{"user", true});
    EXPECT_EQ(overlay->current, support::RecordingOverlay::State::listening);
    r.liveState(LiveState{});
    EXPECT_FALSE(r.live());
    EXPECT_EQ(overlay->current, support::RecordingOverlay::State::idle);
}

}  // namespace
}  // namespace taluvar
