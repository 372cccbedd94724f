#include "client/input/UserInputTap.h"

#include <gtest/gtest.h>

#include "backends/sim/SimDesktop.h"
#include "client/input/NativeEventPoster.h"
#include "core/wire/Taluvar.h"

namespace taluvar {
namespace {

struct TapFixture : ::testing::Test {
    std::shared_ptr<sim::SimDesktop> desktop = sim::SimDesktop::create();
    Platform p = desktop->platform();
    uint64_t nowNanos = 1'000'000'000;
    SessionClock clock{0, [this] { return nowNanos; }};
    UserInputTap tap{clock, p.inputMonitor};
    std::vector<std::pair<InputArbiter::Decision, ObservedInput>> decisions;
    bool busy = false;

    void SetUp() override {
        tap.setOnDecision(
            [this](InputArbiter::Decision d, const ObservedInput& in) { decisions.emplace_back(d, in); });
        tap.setAgentBusy([this] { return busy; });
        ASSERT_TRUE(tap.start());
    }
    void at(double seconds) { nowNanos = static_cast<uint64_t>(seconds * 1e9); }
    void user(MonitoredEvent::Kind kind, std::optional<uint16_t> code = std::nullopt,
              PointerButton button = PointerButton::left) {
        MonitoredEvent e;
        e.kind = kind;
        e.keyCode = code;
        e.button = button;
        desktop->userInput(e);
    }
};

TEST_F(TapFixture, TwoEscPressesStopEverythingWhileOtherInputIsIgnoredWhenIdle) {
    at(1.0);
    user(MonitoredEvent::Kind::mouseDown);
    user(MonitoredEvent::Kind::keyDown, 0);
    EXPECT_TRUE(decisions.empty());
    at(2.0);
    user(MonitoredEvent::Kind::keyDown, 53);
    at(2.5);
    user(MonitoredEvent::Kind::keyDown, 53);
    ASSERT_EQ(decisions.size(), 1u);
    EXPECT_EQ(decisions[0].first, InputArbiter::Decision::killAll);
    EXPECT_EQ(decisions[0].second.time, 2.5);
    EXPECT_TRUE(tap.arbiter().killSwitch().stopped());

    // After a reset, an Esc before it and one after it do not fire.
    decisions.clear();
    at(10.0);
    user(MonitoredEvent::Kind::keyDown, 53);
    tap.resetKillSwitch();
    EXPECT_FALSE(tap.arbiter().killSwitch().stopped());
    at(10.3);
    user(MonitoredEvent::Kind::keyDown, 53);
    EXPECT_TRUE(decisions.empty());
}

TEST_F(TapFixture, WhileBusyAClickTakesOverButReleasesDoNot) {
    busy = true;
    at(1.0);
    user(MonitoredEvent::Kind::mouseUp, std::nullopt, PointerButton::right);  // not asked for
    user(MonitoredEvent::Kind::keyUp, 4);
    EXPECT_TRUE(decisions.empty());
    user(MonitoredEvent::Kind::mouseDown);
    ASSERT_EQ(decisions.size(), 1u);
    EXPECT_EQ(decisions[0].first, InputArbiter::Decision::interrupt);
    EXPECT_EQ(decisions[0].second.kind, ObservedInput::Kind::mouseDown);
}

TEST_F(TapFixture, TheAgentsOwnInjectedInputNeverDecides) {
    busy = true;
    desktop->setOwnEventTag(Taluvar::eventTag);
    NativeEventPoster poster(
        p.input, p.windows, [] { return std::optional<Point>(); }, p.keyboardLayout);
    poster.post(OSEvent(OSEvent::Kind::mouseDown, 5.0, 5.0), PostTarget::system());
    poster.post(OSEvent(OSEvent::Kind::mouseUp, 5.0, 5.0), PostTarget::system());
    for (int i = 0; i < 2; ++i) {
        poster.post(
            OSEvent(OSEvent::Kind::keyDown, std::nullopt, std::nullopt, MouseButton::left, 1, "escape"),
            PostTarget::system());
        poster.post(OSEvent(OSEvent::Kind::keyUp, std::nullopt, std::nullopt, MouseButton::left, 1, "escape"),
                    PostTarget::system());
    }
    EXPECT_TRUE(decisions.empty());
    EXPECT_FALSE(tap.arbiter().killSwitch().stopped());
}

TEST_F(TapFixture, ADisabledNoticeReenablesAndWatchingGoesOn) {
    busy = true;
    user(MonitoredEvent::Kind::disabledByTimeout);
    user(MonitoredEvent::Kind::disabledByUserInput);
    auto calls = desktop->calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "monitor.reenable"), 2);
    EXPECT_TRUE(decisions.empty());
    user(MonitoredEvent::Kind::scroll);
    EXPECT_EQ(decisions.size(), 1u);
}

TEST_F(TapFixture, StopIsHarmlessTwiceAndBeforeStart) {
    tap.stop();
    tap.stop();
    user(MonitoredEvent::Kind::keyDown, 53);
    user(MonitoredEvent::Kind::keyDown, 53);
    EXPECT_TRUE(decisions.empty());
    UserInputTap never(clock, p.inputMonitor);
    never.stop();
}

TEST(UserInputTap, ARefusedMonitorLeavesTheTapUsable) {
    auto desktop = sim::SimDesktop::create();
    Platform p = desktop->platform();
    desktop->failCall("monitor.start", PlatformError{"refused"});
    SessionClock clock;
    UserInputTap tap(clock, p.inputMonitor);
    EXPECT_FALSE(tap.start());
    EXPECT_EQ(tap.error(), "cannot create the input tap (grant Accessibility or Input Monitoring)");
    tap.stop();
}

TEST(UserInputTap, ObserveMapsOnlyTheAskedForEvents) {
    using M = MonitoredEvent::Kind;
    using O = ObservedInput::Kind;
    struct Case {
        M kind;
        PointerButton button;
        std::optional<O> observed;
    };
    for (const Case& c : std::vector<Case>{
             {M::keyDown, PointerButton::left, O::keyDown},
             {M::flagsChanged, PointerButton::left, O::flagsChanged},
             {M::mouseDown, PointerButton::middle, O::mouseDown},
             {M::mouseUp, PointerButton::left, O::mouseUp},
             {M::mouseUp, PointerButton::right, std::nullopt},
             {M::mouseUp, PointerButton::middle, std::nullopt},
             {M::mouseDrag, PointerButton::right, O::mouseDrag},
             {M::mouseDrag, PointerButton::middle, std::nullopt},
             {M::scroll, PointerButton::left, O::scroll},
             {M::disabledByTimeout, PointerButton::left, std::nullopt},
         }) {
        MonitoredEvent e;
        e.kind = c.kind;
        e.button = c.button;
        e.keyCode = 7;
        e.userData = 99;
        auto in = UserInputTap::observe(e, 3.0);
        ASSERT_EQ(in.has_value(), c.observed.has_value()) << int(c.kind) << " " << int(c.button);
        if (!in) continue;
        EXPECT_EQ(in->kind, *c.observed);
        EXPECT_EQ(in->userData, 99);
        EXPECT_EQ(in->time, 3.0);
        EXPECT_EQ(in->keyCode.has_value(), c.kind == M::keyDown);
    }
}

}  // namespace
}  // namespace taluvar
