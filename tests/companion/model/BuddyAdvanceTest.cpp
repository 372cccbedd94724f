#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "BuddyFixture.h"
#include "companion/model/Theme.h"

using namespace taluvar;
using taluvar::test::BuddyFixture;
using Field = BuddyModel::Field;

class BuddyAdvanceTest : public BuddyFixture {};

TEST_F(BuddyAdvanceTest, TimeStepIsOneSixtiethFirstAndAtMostFiftyMilliseconds) {
    // Seen through the microphone smoothing, which rises by 1 - e^(-dt / 0.04).
    auto rise = [](double dt) { return 1 - std::exp(-dt / 0.04); };
    model->setMicLevel(1);
    stepAt(5);
    double first = model->micLevel();
    EXPECT_DOUBLE_EQ(first, rise(1.0 / 60));
    stepAt(6);  // a whole second later: still 0.05 s
    EXPECT_DOUBLE_EQ(model->micLevel(), first + rise(0.05) * (1 - first));
    double second = model->micLevel();
    stepAt(6.01);
    EXPECT_DOUBLE_EQ(model->micLevel(), second + rise((t0 + 6.01) - (t0 + 6)) * (1 - second));
}

TEST_F(BuddyAdvanceTest, MicrophoneLevelFallsSlowerAndIgnoresTinyChanges) {
    model->setMicLevel(1);
    for (int i = 1; i <= 60; ++i) stepAt(i / 60.0);
    double high = model->micLevel();
    model->setMicLevel(0);
    stepAt(61 / 60.0);
    EXPECT_NEAR(model->micLevel(), high - (1 - std::exp(-(1.0 / 60) / 0.18)) * high, 1e-9);

    // A raw level within reach of 0.002 in one step is not published.
    model = makeModel(Point{});
    model->setMicLevel(0.005);  // 0.005 × 0.34 = 0.0017 in the first step
    int micWrites = 0;
    model->addObserver([&](Field f) { micWrites += f == Field::micLevel; });
    stepAt(1);
    EXPECT_EQ(model->micLevel(), 0);
    EXPECT_EQ(micWrites, 0);
    model->setMicLevel(0.01);
    stepAt(1 + 1 / 60.0);
    EXPECT_GT(model->micLevel(), 0);
    EXPECT_EQ(micWrites, 1);
}

TEST_F(BuddyAdvanceTest, FigureTrailsThePointerAtRest) {
    const Point pointer{600, 400};
    for (int i = 1; i <= 300; ++i) stepAt(i / 60.0, pointer);
    EXPECT_NEAR(model->pose().tip.x, 624, 0.01);
    EXPECT_NEAR(model->pose().tip.y, 420, 0.01);
    EXPECT_TRUE(model->pose().trail.empty());
    EXPECT_EQ(model->pose().time, t0 + 5);
}

TEST_F(BuddyAdvanceTest, FigureHoldsStillWhileBusyOrNearThePill) {
    struct Case {
        const char* name;
        BuddyState state;
        bool follow;
        std::optional<Rect> pill;
        bool moves;
    };
    const Point pointer{600, 400};
    const std::vector<Case> cases{
        {"idle", BuddyState::idle, true, std::nullopt, true},
        {"working", BuddyState::working, true, std::nullopt, false},
        {"waiting", BuddyState::waiting, true, std::nullopt, false},
        {"paused", BuddyState::paused, true, std::nullopt, false},
        {"thinking", BuddyState::thinking, true, std::nullopt, true},
        {"following off", BuddyState::idle, false, std::nullopt, false},
        {"pointer on the pill", BuddyState::idle, true, Rect(550, 380, 100, 40), false},
        {"pointer 48 points left of the pill", BuddyState::idle, true, Rect(648, 380, 100, 40), false},
        {"pointer 49 points left of the pill", BuddyState::idle, true, Rect(649, 380, 100, 40), true},
        {"pill far away", BuddyState::idle, true, Rect(0, 0, 100, 40), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model = makeModel(Point{0, 0});
        model->set(c.state);
        model->setFollowPointer(c.follow);
        model->setPillRect(c.pill);
        Point before = model->pose().tip;
        for (int i = 1; i <= 10; ++i) stepAt(i / 60.0, pointer);
        EXPECT_EQ(model->pose().tip != before, c.moves);
    }
}

TEST_F(BuddyAdvanceTest, FollowingResumesWithTheVelocityItHad) {
    const Point pointer{600, 400};
    stepAt(1 / 60.0, pointer);
    stepAt(2 / 60.0, pointer);
    Point p2 = model->pose().tip;
    model->setFollowPointer(false);
    stepAt(3 / 60.0, pointer);
    EXPECT_EQ(model->pose().tip, p2);
    model->setFollowPointer(true);
    // From rest at the same place, one step covers much less ground than the
    // resumed spring, which keeps the speed it had built up.
    auto fresh = makeModel(Point{p2.x - 24, p2.y - 20});
    ASSERT_EQ(fresh->pose().tip, p2);
    fresh->advance(pointer, t0);
    double freshStep = fresh->pose().tip.x - p2.x;
    stepAt(4 / 60.0, pointer);
    EXPECT_GT(model->pose().tip.x - p2.x, 2 * freshStep);
}

TEST_F(BuddyAdvanceTest, FlightEndsWithARippleAtTheTarget) {
    model->setFollowPointer(false);
    at(1);
    model->fly({524, 120});
    stepAt(1.3);
    EXPECT_NE(model->pose().tilt, 0);
    EXPECT_GT(model->pose().scale, 1);
    EXPECT_EQ(model->pose().trail.size(), 12u);
    EXPECT_EQ(model->pose().trail[0].id, 0);
    EXPECT_EQ(model->pose().trail[11].id, 11);
    EXPECT_FALSE(model->ripple());

    clock.set(t0 + 1.6);  // the ripple takes the clock's own reading
    model->advance(farPointer, t0 + 1.56);
    EXPECT_EQ(model->pose().tip, (Point{524, 120}));
    EXPECT_EQ(model->pose().tilt, 0);
    EXPECT_EQ(model->pose().scale, 1);
    EXPECT_TRUE(model->pose().trail.empty());
    ASSERT_TRUE(model->ripple());
    EXPECT_EQ(*model->ripple(), (BuddyModel::Ripple{{524, 120}, t0 + 1.6}));

    stepAt(2.19);
    EXPECT_TRUE(model->ripple());
    stepAt(2.21);
    EXPECT_FALSE(model->ripple());
}

TEST_F(BuddyAdvanceTest, DueCompletionsRunOnceInTheOrderAdded) {
    options.setReduceMotion(true);  // every landing due 0.15 s after its fly
    std::vector<std::string> ran;
    at(0);
    model->fly({10, 10}, [&] { ran.push_back("a"); });
    model->fly({20, 20}, [&] {
        ran.push_back("b");
        // Added while landing: waits for a later step even though it is due.
        model->fly({30, 30}, [&] { ran.push_back("d"); });
    });
    model->fly({40, 40}, [&] { ran.push_back("c"); });
    stepAt(0.2);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
    stepAt(0.3);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));  // "d" is due at 0.35
    stepAt(0.36);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c", "d"}));
    stepAt(1);
    EXPECT_EQ(ran.size(), 4u);
}

TEST_F(BuddyAdvanceTest, ALandingRunsAtExactlyItsDueTime) {
    model->setFollowPointer(false);
    bool landed = false;
    at(1);
    model->fly({524, 120}, [&] { landed = true; });
    const double due = (t0 + 1) + Theme::Buddy::flightDuration(400) + 0.05;
    model->advance(farPointer, std::nextafter(due, 0.0));
    EXPECT_FALSE(landed);
    model->advance(farPointer, due);
    EXPECT_TRUE(landed);

    options.setReduceMotion(true);
    landed = false;
    at(5);
    model->fly({0, 0}, [&] { landed = true; });
    model->advance(farPointer, (t0 + 5) + 0.15);
    EXPECT_TRUE(landed);
}

TEST_F(BuddyAdvanceTest, AFlightStartedByACompletionShowsFromTheNextStep) {
    model->setFollowPointer(false);
    options.setReduceMotion(true);
    at(0);
    model->fly({100, 100}, [&] {
        options.setReduceMotion(false);
        model->fly({700, 100});
    });
    stepAt(0.2);
    EXPECT_EQ(model->pose().tip, (Point{100, 100}));
    EXPECT_EQ(model->pose().breath, 0);  // a flight is present
    stepAt(0.4);
    EXPECT_GT(model->pose().tip.x, 100);
}

TEST_F(BuddyAdvanceTest, BreathStartsTwoSecondsAfterAStateChange) {
    model->setFollowPointer(false);
    at(0);
    model->set(BuddyState::thinking);
    struct Case {
        double at, breath;
    };
    for (const Case& c :
         {Case{0.5, 0}, Case{2, 0}, Case{2.9, 0.5}, Case{3.8, 1}, Case{5.6, 0}, Case{7.4, 1}}) {
        stepAt(c.at);
        EXPECT_NEAR(model->pose().breath, c.breath, 1e-9) << c.at;
    }
    // A new text alone keeps the rhythm; a new state restarts it.
    model->set(BuddyState::thinking, "Other");
    stepAt(7.4);
    EXPECT_NEAR(model->pose().breath, 1, 1e-9);
    at(8);
    model->set(BuddyState::listening);
    stepAt(9);
    EXPECT_EQ(model->pose().breath, 0);

    options.setReduceMotion(true);
    stepAt(11.8);
    EXPECT_EQ(model->pose().breath, 0);
    options.setReduceMotion(false);
    stepAt(11.8);
    EXPECT_NEAR(model->pose().breath, 1, 1e-9);
    at(12);
    model->fly({1000, 100});
    stepAt(12.1);
    EXPECT_EQ(model->pose().breath, 0);
}

TEST_F(BuddyAdvanceTest, ErrorShakesForFourTenthsOfASecond) {
    model->setFollowPointer(false);
    at(0);
    model->showError("Boom");
    struct Case {
        double at, shake;
    };
    // (1 - p) × 6 × sin(6π p), p = elapsed / 0.4.
    auto expected = [](double e) {
        double p = e / 0.4;
        return (1 - p) * 6 * std::sin(6 * std::numbers::pi * p);
    };
    for (const Case& c : {Case{0, 0}, Case{0.05, expected(0.05)}, Case{0.1, -4.5}, Case{0.3, expected(0.3)},
                          Case{0.4, 0}, Case{1, 0}}) {
        stepAt(c.at);
        EXPECT_NEAR(model->pose().shake, c.shake, 1e-9) << c.at;
    }
    at(2);
    model->showError("Again");
    options.setReduceMotion(true);
    stepAt(2.1);
    EXPECT_EQ(model->pose().shake, 0);
    // Paused ends a shake at once.
    options.setReduceMotion(false);
    at(3);
    model->showError("Again");
    model->set(BuddyState::paused);
    stepAt(3.1);
    EXPECT_EQ(model->pose().shake, 0);
}

TEST_F(BuddyAdvanceTest, DoneBurstLastsSevenTenths) {
    at(0);
    model->set(BuddyState::done);
    EXPECT_EQ(model->burstStart(), t0);
    stepAt(0.69);
    EXPECT_TRUE(model->burstStart());
    stepAt(0.71);
    EXPECT_FALSE(model->burstStart());

    at(1);
    model->clickRipple({5, 5});
    stepAt(1.59);
    EXPECT_TRUE(model->ripple());
    stepAt(1.61);
    EXPECT_FALSE(model->ripple());
}

TEST_F(BuddyAdvanceTest, PublishesThePoseEveryStepAndTheRestOnlyOnChange) {
    std::vector<Field> heard;
    model->addObserver([&](Field f) { heard.push_back(f); });
    for (int i = 1; i <= 5; ++i) stepAt(i / 60.0);
    EXPECT_EQ(heard, std::vector<Field>(5, Field::pose));
}

// The step may pause only while nothing it draws changes, and only until the
// next timed change is due.
class BuddyRestTest : public BuddyFixture {
  protected:
    static constexpr Point pointer{600, 400};
    static constexpr double steps = 8;

    BuddyRestTest() {
        for (int i = 1; i <= 600; ++i) stepAt(i / 60.0, pointer);  // settled on the pointer
    }
    double now() const { return clock.now(); }
    std::optional<double> rests(Point at = pointer) const {
        return model->restsUntil(at, clock.now(), steps);
    }
    double level(double at) {
        stepAt(at - t0, pointer);
        return std::round(model->pose().breath * steps);
    }
};

TEST_F(BuddyRestTest, AnythingMovingKeepsTheStepRunning) {
    options.setReduceMotion(true);
    ASSERT_EQ(rests(), std::numeric_limits<double>::infinity());
    EXPECT_FALSE(rests(Point{700, 400})) << "the pointer moved away from the figure";

    struct Case {
        const char* what;
        std::function<void(BuddyModel&)> change;
    };
    const std::vector<Case> cases = {
        {"a flight",
         [](BuddyModel& m) {
             m.fly(Point{100, 100});
         }},
        {"a running countdown", [](BuddyModel& m) { m.requestConfirm("c", "Delete it?", 5); }},
        {"a click ripple",
         [](BuddyModel& m) {
             m.clickRipple(Point{10, 10});
         }},
        {"the microphone level", [](BuddyModel& m) { m.setMicLevel(0.5); }},
        {"listening", [](BuddyModel& m) { m.set(BuddyState::listening); }},
        {"thinking", [](BuddyModel& m) { m.set(BuddyState::thinking); }},
        {"a transcript's caret", [](BuddyModel& m) { m.transcript("hello"); }},
        {"a say bubble typing", [](BuddyModel& m) { m.say("Hello there, I am typing"); }},
        {"the done burst", [](BuddyModel& m) { m.set(BuddyState::done); }},
    };
    for (const auto& c : cases) {
        // Reduce Motion stills the breath; a flight needs motion to fly.
        options.setReduceMotion(std::string(c.what) != "a flight");
        auto fresh = makeModel(pointer);
        fresh->advance(pointer, clock.now());
        ASSERT_TRUE(fresh->restsUntil(pointer, clock.now(), steps)) << "before " << c.what;
        c.change(*fresh);
        fresh->advance(pointer, clock.now());
        EXPECT_FALSE(fresh->restsUntil(pointer, clock.now(), steps)) << c.what;
    }
}

TEST_F(BuddyRestTest, RestsUntilTheNextTimedChange) {
    options.setReduceMotion(true);
    double t = now() - t0;
    model->draw({BuddyModel::Ink::newID(), "circle", Rect(10, 10, 50, 50), Color{}, now() + 3, std::nullopt});
    model->draw({BuddyModel::Ink::newID(), "circle", Rect(90, 10, 50, 50), Color{}, now() + 2, std::nullopt});
    EXPECT_EQ(rests(), now() + 2);

    model->setInk({});
    model->fly(Point{624, 420}, [] {});  // lands in place at once, its completion a little later
    stepAt(t + 0.01, pointer);
    ASSERT_TRUE(rests());
    EXPECT_NEAR(*rests(), t0 + t + 0.15, 1e-9);
    stepAt(t + 0.2, pointer);

    model->say("Hi");
    stepAt(t + 0.3, pointer);
    ASSERT_TRUE(model->bubble());
    EXPECT_EQ(rests(), model->bubble()->holdEnd()) << "typed out, still until its fade";
    stepAt(model->bubble()->holdEnd() - t0 + 0.01, pointer);
    EXPECT_FALSE(rests()) << "fading";
}

TEST_F(BuddyRestTest, BreathWakesTheStepAtItsNextDrawnLevel) {
    // Through whole breaths, from any moment: the drawn level holds until the
    // time given and changes just after it.
    for (double t = now() - t0; t < 20; t += 0.137) {
        stepAt(t, pointer);
        std::optional<double> until = rests();
        ASSERT_TRUE(until);
        ASSERT_GT(*until, now());
        ASSERT_LT(*until - now(), 1);
        double held = std::round(model->pose().breath * steps);
        EXPECT_EQ(level(*until - 1e-4), held) << "at " << t;
        EXPECT_NE(level(*until + 2e-3), held) << "at " << t;
    }
}

TEST_F(BuddyRestTest, StepAfterAPauseTakesOneFrameNotTheLongestStep) {
    double t = now() - t0;
    model->resume(t0 + t + 30);
    const Point moved{900, 400};
    stepAt(t + 30, moved);
    // One spring step of 1/60 s from rest: the tip covers 120 / 60² of the way.
    EXPECT_NEAR(model->pose().tip.x, 624 + (924 - 624) * 120.0 / 3600, 0.05);
}
