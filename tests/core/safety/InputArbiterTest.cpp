#include "core/safety/InputArbiter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/safety/KillSwitch.h"
#include "core/wire/Codec.h"
#include "core/wire/Taluvar.h"

using taluvar::InputArbiter;
using taluvar::KillSwitch;
using taluvar::ObservedInput;
using Kind = ObservedInput::Kind;
using Decision = InputArbiter::Decision;

namespace {

constexpr uint16_t kEsc = 53;

ObservedInput user(Kind kind, double time, std::optional<uint16_t> keyCode = std::nullopt) {
    return ObservedInput{kind, keyCode, 0, time};
}

}  // namespace

TEST(KillSwitch, DoublePressWindowIsInclusive) {
    struct Case {
        const char* name;
        std::vector<double> presses;
        std::vector<bool> fired;
    };
    const std::vector<Case> cases{
        {"gap equals the window", {10.0, 11.0}, {false, true}},
        {"gap beyond the window", {10.0, 11.01}, {false, false}},
        {"late press becomes the new first", {10.0, 11.01, 11.5}, {false, false, true}},
        {"third press starts a new pair", {10.0, 10.5, 10.9}, {false, true, false}},
        {"two pairs fire twice", {10.0, 10.5, 10.9, 11.2}, {false, true, false, true}},
        {"same instant", {3.0, 3.0}, {false, true}},
        {"earlier press starts a new pair", {10.0, 9.5, 9.9}, {false, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KillSwitch ks(1.0);
        for (size_t i = 0; i < c.presses.size(); ++i) EXPECT_EQ(ks.onEscape(c.presses[i]), c.fired[i]) << i;
    }
}

TEST(KillSwitch, FirstReasonWinsUntilReset) {
    KillSwitch ks(1.0);
    EXPECT_FALSE(ks.stopped());
    EXPECT_FALSE(ks.reason().has_value());
    EXPECT_FALSE(ks.onEscape(1.0));
    EXPECT_EQ(ks.lastEscape(), 1.0);
    EXPECT_TRUE(ks.onEscape(1.2));
    EXPECT_TRUE(ks.stopped());
    EXPECT_EQ(ks.reason(), "Esc pressed twice");
    EXPECT_FALSE(ks.lastEscape().has_value());
    ks.trigger("stop button");
    EXPECT_EQ(ks.reason(), "Esc pressed twice");

    EXPECT_FALSE(ks.onEscape(5.0));
    ks.reset();
    EXPECT_FALSE(ks.stopped());
    EXPECT_FALSE(ks.lastEscape().has_value());
    EXPECT_FALSE(ks.onEscape(5.1));  // the press before reset was forgotten

    ks.trigger("stop button");
    EXPECT_EQ(ks.reason(), "stop button");
}

TEST(InputArbiter, DecisionTable) {
    struct Case {
        ObservedInput input;
        Decision busy;
        Decision idle;
    };
    const std::vector<Case> cases{
        {user(Kind::keyDown, 1, 0), Decision::interrupt, Decision::ignore},
        {user(Kind::keyDown, 1, kEsc), Decision::interrupt, Decision::ignore},
        {user(Kind::keyDown, 1), Decision::interrupt, Decision::ignore},  // no key code
        {user(Kind::keyUp, 1, kEsc), Decision::ignore, Decision::ignore},
        {user(Kind::flagsChanged, 1), Decision::interrupt, Decision::ignore},
        {user(Kind::mouseDown, 1), Decision::interrupt, Decision::ignore},
        {user(Kind::mouseUp, 1), Decision::ignore, Decision::ignore},
        {user(Kind::mouseDrag, 1), Decision::interrupt, Decision::ignore},
        {user(Kind::scroll, 1), Decision::interrupt, Decision::ignore},
        {user(Kind::mouseMove, 1), Decision::ignore, Decision::ignore},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(taluvar::codec::toString(c.input.kind)) +
                     (c.input.keyCode ? " key " + std::to_string(*c.input.keyCode) : ""));
        InputArbiter busy;
        EXPECT_EQ(busy.observe(c.input, true), c.busy);
        InputArbiter idle;
        EXPECT_EQ(idle.observe(c.input, false), c.idle);
        // Every user event counts as activity, acted on or not.
        EXPECT_EQ(idle.lastUserInput(), c.input.time);
        EXPECT_EQ(idle.idleFor(3.5), 2.5);
    }
}

TEST(InputArbiter, OwnEventsAreInvisible) {
    InputArbiter arbiter;
    EXPECT_TRUE(std::isinf(arbiter.idleFor(100)));
    const ObservedInput ours{Kind::keyDown, kEsc, taluvar::Taluvar::eventTag, 1.0};
    EXPECT_TRUE(ours.isOurs());
    for (double t : {1.0, 1.1, 1.2}) {
        EXPECT_EQ(arbiter.observe({Kind::keyDown, kEsc, taluvar::Taluvar::eventTag, t}, true),
                  Decision::ignore);
        EXPECT_EQ(arbiter.observe({Kind::mouseMove, std::nullopt, taluvar::Taluvar::eventTag, t}, true),
                  Decision::ignore);
    }
    EXPECT_FALSE(arbiter.lastUserInput().has_value());
    EXPECT_FALSE(arbiter.killSwitch().lastEscape().has_value());
    // None of those moves were remembered: the user's first move alone does not interrupt.
    EXPECT_EQ(arbiter.observe(user(Kind::mouseMove, 1.25), true), Decision::ignore);
}

TEST(InputArbiter, DoubleEscKillsWhetherBusyOrNot) {
    for (bool busy : {true, false}) {
        SCOPED_TRACE(busy ? "busy" : "idle");
        InputArbiter arbiter;
        EXPECT_EQ(arbiter.observe(user(Kind::keyDown, 10.0, kEsc), busy),
                  busy ? Decision::interrupt : Decision::ignore);
        EXPECT_EQ(arbiter.observe(user(Kind::keyDown, 10.6, kEsc), busy), Decision::killAll);
        EXPECT_TRUE(arbiter.killSwitch().stopped());
        // The arbiter does not consult the stopped flag: another pair kills again.
        (void)arbiter.observe(user(Kind::keyDown, 12.0, kEsc), busy);
        EXPECT_EQ(arbiter.observe(user(Kind::keyDown, 12.1, kEsc), busy), Decision::killAll);
    }
}

TEST(InputArbiter, ModifierChangeIsNeverAnEscape) {
    InputArbiter arbiter;
    // A modifier change with the Esc code (not possible from the tap, but the kind decides).
    EXPECT_EQ(arbiter.observe(user(Kind::flagsChanged, 1.0, kEsc), false), Decision::ignore);
    EXPECT_EQ(arbiter.observe(user(Kind::flagsChanged, 1.1, kEsc), false), Decision::ignore);
    EXPECT_FALSE(arbiter.killSwitch().lastEscape().has_value());
}

TEST(InputArbiter, QuickRunOfMovesTakesOver) {
    struct Case {
        const char* name;
        std::vector<double> times;
        std::vector<Decision> expected;
    };
    const std::vector<Case> cases{
        {"three within the window",
         {1.00, 1.10, 1.20},
         {Decision::ignore, Decision::ignore, Decision::interrupt}},
        {"slow moves", {1.00, 1.30, 1.60}, {Decision::ignore, Decision::ignore, Decision::ignore}},
        {"window edge inclusive",
         {1.0, 1.125, 1.25},
         {Decision::ignore, Decision::ignore, Decision::interrupt}},
        {"keeps interrupting",
         {1.0, 1.05, 1.1, 1.15},
         {Decision::ignore, Decision::ignore, Decision::interrupt, Decision::interrupt}},
        {"old moves drop out",
         {1.0, 1.1, 1.4, 1.45, 1.5},
         {Decision::ignore, Decision::ignore, Decision::ignore, Decision::ignore, Decision::interrupt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InputArbiter arbiter;
        for (size_t i = 0; i < c.times.size(); ++i)
            EXPECT_EQ(arbiter.observe(user(Kind::mouseMove, c.times[i]), true), c.expected[i]) << i;
    }

    // Moves while idle are not remembered for a later busy spell.
    InputArbiter arbiter;
    EXPECT_EQ(arbiter.observe(user(Kind::mouseMove, 1.00), false), Decision::ignore);
    EXPECT_EQ(arbiter.observe(user(Kind::mouseMove, 1.05), false), Decision::ignore);
    EXPECT_EQ(arbiter.observe(user(Kind::mouseMove, 1.10), true), Decision::ignore);
    EXPECT_EQ(arbiter.observe(user(Kind::mouseMove, 1.15), true), Decision::ignore);
    EXPECT_EQ(arbiter.observe(user(Kind::mouseMove, 1.20), true), Decision::interrupt);
}

TEST(InputArbiter, ThresholdAndWindowAreSettable) {
    InputArbiter arbiter;
    EXPECT_EQ(arbiter.moveThreshold(), 3);
    EXPECT_EQ(arbiter.moveWindow(), 0.25);
    EXPECT_EQ(arbiter.killSwitch().window(), 1.0);
    arbiter.setMoveThreshold(1);
    EXPECT_EQ(arbiter.observe(user(Kind::mouseMove, 1.0), true), Decision::interrupt);
}
