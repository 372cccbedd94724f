#include "companion/model/BuddyModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BuddyFixture.h"
#include "core/text/TextCatalog.h"
#include "core/text/Unicode.h"

using namespace taluvar;
using taluvar::test::BuddyFixture;
using Field = BuddyModel::Field;

namespace {

// "e" with a combining acute accent: one character, two code points.
std::string accented(size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += "e\xCC\x81";
    return text;
}

}  // namespace

class BuddyModelTest : public BuddyFixture {};

TEST_F(BuddyModelTest, StartsAtRestBesideThePointer) {
    EXPECT_EQ(model->state(), BuddyState::idle);
    EXPECT_EQ(model->labelText(), "");
    EXPECT_EQ(model->pose().tip, (Point{124, 120}));
    EXPECT_EQ(model->pose().tilt, 0);
    EXPECT_EQ(model->pose().scale, 1);
    EXPECT_TRUE(model->pose().trail.empty());
    EXPECT_TRUE(model->visible());
    EXPECT_TRUE(model->followPointer());
    EXPECT_FALSE(model->bubble() || model->confirm() || model->ripple() || model->burstStart());
    EXPECT_TRUE(model->ink().empty());

    auto unknownPointer = makeModel(std::nullopt);
    EXPECT_EQ(unknownPointer->pose().tip, (Point{24, 20}));
}

TEST_F(BuddyModelTest, SetWritesStateAndLabelAndAnnouncesOnlyStateChanges) {
    struct Step {
        const char* name;
        BuddyState state;
        std::optional<std::string> text;
        std::string label;
        std::optional<std::string> announcement;
    };
    const std::vector<Step> steps{
        {"to thinking, default word", BuddyState::thinking, std::nullopt, "Thinking", "Noravel is Thinking"},
        {"same state, new text", BuddyState::thinking, "Reading the page", "Reading the page", std::nullopt},
        {"to working with its own text", BuddyState::working, "Clicking Save", "Clicking Save",
         "Noravel is Clicking Save"},
        {"to idle", BuddyState::idle, std::nullopt, "", "Noravel is idle"},
        {"idle again", BuddyState::idle, std::nullopt, "", std::nullopt},
        // An empty given text stays empty, and is announced as idle.
        {"to listening with an empty text", BuddyState::listening, "", "", "Noravel is idle"},
        {"to done", BuddyState::done, std::nullopt, "Done", "Noravel is Done"},
    };
    double t = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        t += 2;  // beyond the announcer's spacing
        at(t);
        announcements.clear();
        model->set(s.state, s.text);
        EXPECT_EQ(model->state(), s.state);
        EXPECT_EQ(model->labelText(), s.label);
        if (s.announcement)
            EXPECT_EQ(announcements.entries(), (std::vector<RecordingAnnouncements::Entry>{
                                                   {*s.announcement, Announcements::Priority::medium}}));
        else
            EXPECT_TRUE(announcements.entries().empty());
    }
}

TEST_F(BuddyModelTest, ObserversHearEveryWriteBeforeItHappens) {
    std::vector<Field> heard;
    std::vector<BuddyState> stateSeen;
    auto id = model->addObserver([&](Field f) {
        heard.push_back(f);
        if (f == Field::state) stateSeen.push_back(model->state());
    });

    model->set(BuddyState::thinking);
    EXPECT_EQ(heard, (std::vector<Field>{Field::state, Field::labelText, Field::confirm}));
    EXPECT_EQ(stateSeen, (std::vector<BuddyState>{BuddyState::idle}));  // the old value

    // The same value written again is still a write.
    heard.clear();
    model->set(BuddyState::thinking);
    EXPECT_EQ(heard, (std::vector<Field>{Field::state, Field::labelText, Field::confirm}));

    heard.clear();
    model->set(BuddyState::done);
    EXPECT_EQ(heard, (std::vector<Field>{Field::state, Field::labelText, Field::burstStart, Field::confirm}));
    heard.clear();
    model->set(BuddyState::waiting);
    EXPECT_EQ(heard, (std::vector<Field>{Field::state, Field::labelText}));

    heard.clear();
    model->setVisible(false);
    model->say("hi");
    model->clickRipple({1, 2});
    model->draw(BuddyModel::Ink{BuddyModel::Ink::newID(), "circle", Rect(0, 0, 10, 10), Color{}, t0 + 1});
    EXPECT_EQ(heard, (std::vector<Field>{Field::visible, Field::bubble, Field::ripple, Field::ink}));

    // Unpublished fields and the raw microphone level tell nobody.
    heard.clear();
    model->setFollowPointer(false);
    model->setPillRect(Rect(0, 0, 1, 1));
    model->setMicLevel(0.5);
    EXPECT_TRUE(heard.empty());

    // An observer that removes itself while being told is safe, and hears no more.
    heard.clear();
    BuddyModel::ObserverID second = 0;
    int secondCalls = 0;
    second = model->addObserver([&](Field) {
        ++secondCalls;
        model->removeObserver(second);
    });
    model->setVisible(true);
    model->setVisible(true);
    EXPECT_EQ(secondCalls, 1);
    EXPECT_EQ(heard.size(), 2u);
    model->removeObserver(id);
    model->setVisible(false);
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(BuddyModelTest, TimedFallBackToIdle) {
    struct Case {
        BuddyState state;
        double after;
    };
    for (const Case& c :
         {Case{BuddyState::error, 4}, Case{BuddyState::paused, 2}, Case{BuddyState::done, 4}}) {
        SCOPED_TRACE(std::string(rawValue(c.state)));
        model = makeModel(Point{});
        at(0);
        model->set(c.state, "x");
        stepAt(c.after);  // not yet: the reset time must have passed strictly
        EXPECT_EQ(model->state(), c.state);
        announcements.clear();
        stepAt(c.after + 0.01);
        EXPECT_EQ(model->state(), BuddyState::idle);
        EXPECT_EQ(model->labelText(), "");
        EXPECT_EQ(announced(), (std::vector<std::string>{"Noravel is idle"}));
    }
}

TEST_F(BuddyModelTest, FallBackIsCancelledOrRestartedByLaterStates) {
    at(0);
    model->showError("Boom");
    at(1);
    model->set(BuddyState::thinking);
    stepAt(4.5);
    EXPECT_EQ(model->state(), BuddyState::thinking);

    at(10);
    model->showError("Boom");
    at(13);
    model->showError("Again");
    stepAt(14.5);
    EXPECT_EQ(model->state(), BuddyState::error);
    stepAt(17);
    EXPECT_EQ(model->state(), BuddyState::error);
    stepAt(17.01);
    EXPECT_EQ(model->state(), BuddyState::idle);

    // Done then paused: the shorter paused reset replaces the longer one.
    at(20);
    model->set(BuddyState::done);
    at(21);
    model->set(BuddyState::paused);
    stepAt(23.01);
    EXPECT_EQ(model->state(), BuddyState::idle);
}

TEST_F(BuddyModelTest, SetLabelMapsTheBrainsLabels) {
    struct Case {
        const char* label;
        std::optional<std::string> detail;
        BuddyState state;
        std::string text;
    };
    const std::string forty = "Opening the quarterly report spreadsheet";  // 40 characters
    ASSERT_EQ(forty.size(), 40u);
    const std::vector<Case> cases{
        {"Working", std::nullopt, BuddyState::working, "Working"},
        {"Working", forty, BuddyState::working, forty.substr(0, 28)},
        {"Working", accented(40), BuddyState::working, accented(28)},
        {"Working", std::string(), BuddyState::working, ""},
        {"Thinking", "ignored detail", BuddyState::thinking, "Thinking"},
        {"Waiting for you", std::nullopt, BuddyState::waiting, "Waiting for you"},
        {"Paused", std::nullopt, BuddyState::paused, "Paused"},
        {"Listening", std::nullopt, BuddyState::listening, "Listening"},
        {"Error", std::nullopt, BuddyState::idle, ""},
        {"Done", std::nullopt, BuddyState::idle, ""},
        {"Stopped", "detail", BuddyState::idle, ""},
        {"working", std::nullopt, BuddyState::idle, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        model->setLabel(c.label, c.detail);
        EXPECT_EQ(model->state(), c.state);
        EXPECT_EQ(model->labelText(), c.text);
    }
}

TEST_F(BuddyModelTest, LabelsAndAnnouncementsAreInTheInterfaceLanguage) {
    auto previous = TextCatalog::shared();
    TextCatalog::setShared(
        std::make_shared<TextCatalog>(TextCatalog::Tables{{"en", {}},
                                                          {"de",
                                                           {{"Working", "Arbeitet"},
                                                            {"Thinking", "Denkt nach"},
                                                            {"Noravel is %@", "Noravel: %@"},
                                                            {"Noravel is idle", "Noravel ruht"}}}},
                                      "de"));
    model->setLabel("Thinking");
    EXPECT_EQ(model->labelText(), "Denkt nach");
    at(5);
    model->setLabel("Working");
    EXPECT_EQ(model->labelText(), "Arbeitet");
    at(10);
    model->set(BuddyState::idle);
    EXPECT_EQ(announced(),
              (std::vector<std::string>{"Noravel: Denkt nach", "Noravel: Arbeitet", "Noravel ruht"}));
    TextCatalog::setShared(previous);
}

TEST_F(BuddyModelTest, ShowErrorKeepsTheFirstFortyCharacters) {
    std::string sixty;
    for (int i = 0; i < 6; ++i) sixty += "0123456789";
    model->showError(sixty);
    EXPECT_EQ(model->state(), BuddyState::error);
    EXPECT_EQ(model->labelText(), sixty.substr(0, 40));

    model->showError(accented(60));
    EXPECT_EQ(model->labelText(), accented(40));
    model->showError("Short");
    EXPECT_EQ(model->labelText(), "Short");
}

TEST_F(BuddyModelTest, OfEveryTextFromTheBrainOnlyABoundedPrefixIsKept) {
    // Four megabytes of accented letters, and a short text that must stay whole.
    const std::string huge = accented(4'000'000 / 3);
    struct Case {
        const char* what;
        std::function<void(const std::string&)> give;
        std::function<std::string()> kept;
        size_t bound;
    };
    const std::vector<Case> cases{
        {"say", [&](const std::string& t) { model->say(t); }, [&] { return model->bubble()->text; },
         BuddyModel::bubbleTextLength},
        {"transcript", [&](const std::string& t) { model->transcript(t); },
         [&] { return model->bubble()->text; }, BuddyModel::bubbleTextLength},
        {"label", [&](const std::string& t) { model->set(BuddyState::working, t); },
         [&] { return model->labelText(); }, BuddyModel::labelTextLength},
        {"summary", [&](const std::string& t) { model->requestConfirm("k", t, 5); },
         [&] { return model->confirm()->summary; }, BuddyModel::summaryLength},
        {"caption",
         [&](const std::string& t) {
             model->draw(BuddyModel::Ink{"i", "text", Rect(0, 0, 10, 10), Color{}, t0 + 9, t});
         },
         [&] { return model->ink().back().text.value_or(""); }, BuddyModel::captionLength},
        {"caption set",
         [&](const std::string& t) {
             model->setInk({BuddyModel::Ink{"j", "text", Rect(0, 0, 10, 10), Color{}, t0 + 9, t}});
         },
         [&] { return model->ink().back().text.value_or(""); }, BuddyModel::captionLength},
    };
    for (const Case& c : cases) {
        c.give(huge);
        std::string kept = c.kept();
        EXPECT_EQ(unicode::graphemeCount(kept), c.bound) << c.what;
        EXPECT_TRUE(kept == accented(c.bound)) << c.what;  // the text's start, not printed
        c.give("Short");
        EXPECT_EQ(c.kept(), "Short") << c.what;
    }
    // The announcement of a confirmation speaks the kept summary.
    model->requestConfirm("k", huge, 5);
    ASSERT_FALSE(announced().empty());
    EXPECT_LT(announced().back().size(), 3 * BuddyModel::summaryLength + 200);
}

TEST_F(BuddyModelTest, SayBubbleTypesHoldsAndFades) {
    using Bubble = BuddyModel::Bubble;
    // 10 characters, 2 words: one character every 0.022 s, opaque until
    // 0.22 + 3 + 0.08 s, then a 0.4 s fade.
    Bubble ten{"abcd efghi", Bubble::Style::say, t0};
    for (size_t k = 0; k <= 10; ++k)
        EXPECT_EQ(ten.visible(t0 + 0.022 * static_cast<double>(k) + 0.011), k) << k;
    EXPECT_EQ(ten.visible(t0 - 1), 0u);
    EXPECT_EQ(ten.visible(t0 + 100), 10u);
    // Each character shows at exactly its own time, the last at 0.22 s.
    for (size_t k = 0; k <= 10; ++k) EXPECT_EQ(ten.visible(t0 + 0.022 * static_cast<double>(k)), k) << k;
    EXPECT_EQ(ten.visible(t0 + 0.22), 10u);
    EXPECT_EQ(ten.opacity(t0 + 3.29), 1);
    EXPECT_NEAR(ten.opacity(t0 + 3.5), 0.5, 1e-9);
    EXPECT_EQ(ten.opacity(t0 + 3.8), 0);
    EXPECT_FALSE(ten.expired(t0 + 3.699));
    EXPECT_TRUE(ten.expired(t0 + 3.701));

    // 100 characters type in 0.9 s in all.
    Bubble hundred{std::string(100, 'a'), Bubble::Style::say, t0};
    EXPECT_EQ(hundred.visible(t0 + 0.45 + 0.0045), 50u);
    EXPECT_LT(hundred.visible(t0 + 0.89), 100u);
    EXPECT_EQ(hundred.visible(t0 + 0.9 + 1e-6), 100u);
    EXPECT_FALSE(hundred.expired(t0 + 4.339));
    EXPECT_TRUE(hundred.expired(t0 + 4.341));

    // Characters are user-perceived ones, not bytes or code points.
    Bubble marks{accented(10), Bubble::Style::say, t0};
    EXPECT_EQ(marks.visible(t0 + 5), 10u);
    EXPECT_EQ(marks.visible(t0 + 0.022 * 3 + 0.011), 3u);

    Bubble empty{"", Bubble::Style::say, t0};
    EXPECT_EQ(empty.visible(t0 + 1), 0u);
    EXPECT_FALSE(empty.expired(t0 + 3.399));
    EXPECT_TRUE(empty.expired(t0 + 3.401));

    // Only spaces split words; runs of spaces make no empty words.
    Bubble spaced{"  a  b  ", Bubble::Style::say, t0};  // 8 characters, 2 words
    EXPECT_FALSE(spaced.expired(t0 + 0.176 + 3 + 0.08 + 0.399));
    EXPECT_TRUE(spaced.expired(t0 + 0.176 + 3 + 0.08 + 0.401));
}

TEST_F(BuddyModelTest, TranscriptBubbleShowsAtOnceAndStays) {
    model->transcript("open my mail");
    ASSERT_TRUE(model->bubble());
    EXPECT_EQ(model->bubble()->style, BuddyModel::Bubble::Style::transcript);
    EXPECT_EQ(model->bubble()->start, t0);
    EXPECT_EQ(model->bubble()->visible(t0), 12u);
    EXPECT_EQ(model->bubble()->opacity(t0 + 1000), 1);
    stepAt(1000);
    EXPECT_TRUE(model->bubble());

    // A say bubble replaces it and goes away by itself.
    at(1001);
    model->say("abcd efghi");
    stepAt(1001 + 3.69);
    EXPECT_TRUE(model->bubble());
    stepAt(1001 + 3.71);
    EXPECT_FALSE(model->bubble());
}

TEST_F(BuddyModelTest, FlyWithReduceMotionJumpsAndLandsSoonAfter) {
    options.setReduceMotion(true);
    int landed = 0;
    at(1);
    model->fly({400, 300}, [&] { ++landed; });
    EXPECT_EQ(model->pose().tip, (Point{400, 300}));
    stepAt(1.149);
    EXPECT_EQ(landed, 0);
    EXPECT_TRUE(model->pose().trail.empty());
    stepAt(1.151);
    EXPECT_EQ(landed, 1);
    stepAt(2);
    EXPECT_EQ(landed, 1);

    // A flight in progress is abandoned where Reduce Motion jumps.
    options.setReduceMotion(false);
    model->setFollowPointer(false);
    at(3);
    model->fly({900, 300});
    stepAt(3.2);
    options.setReduceMotion(true);
    at(3.2);
    model->fly({100, 100});
    stepAt(3.3);
    EXPECT_EQ(model->pose().tip, (Point{100, 100}));
}

TEST_F(BuddyModelTest, FlyLandsAfterTheFlightEnds) {
    model->setFollowPointer(false);
    Point start = model->pose().tip;  // (124, 120)
    Point target{524, 120};           // 400 points: 0.55 s
    int landed = 0;
    at(1);
    model->fly(target, [&] { ++landed; });
    stepAt(1.3);
    EXPECT_GT(model->pose().tip.x, start.x);
    EXPECT_LT(model->pose().tip.y, start.y);  // bowing upward
    EXPECT_FALSE(model->pose().trail.empty());
    stepAt(1.551);
    EXPECT_EQ(model->pose().tip, target);
    EXPECT_EQ(landed, 0);
    stepAt(1.599);
    EXPECT_EQ(landed, 0);
    stepAt(1.601);
    EXPECT_EQ(landed, 1);
    stepAt(3);
    EXPECT_EQ(landed, 1);
}

TEST_F(BuddyModelTest, SecondFlightStartsWhereTheFigureIsAndBothLand) {
    model->setFollowPointer(false);
    std::vector<std::string> landed;
    at(0);
    model->fly({524, 120}, [&] { landed.push_back("first"); });  // due at 0.6
    stepAt(0.2);
    Point midAir = model->pose().tip;
    at(0.2);
    model->fly({124, 520}, [&] { landed.push_back("second"); });
    Flight second = Flight::plan(midAir, {124, 520}, t0 + 0.2);
    double secondDue = second.startTime + second.duration + 0.05 - t0;
    ASSERT_GT(secondDue, 0.61);
    stepAt(0.2);  // the new flight starts from where the figure was
    EXPECT_EQ(model->pose().tip, midAir);
    stepAt(0.599);
    EXPECT_TRUE(landed.empty());
    stepAt(0.601);
    EXPECT_EQ(landed, (std::vector<std::string>{"first"}));
    stepAt(secondDue - 0.001);
    EXPECT_EQ(landed.size(), 1u);
    stepAt(secondDue + 0.001);
    EXPECT_EQ(landed, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(model->pose().tip, (Point{124, 520}));
}

TEST_F(BuddyModelTest, FlyAndLandHopsToTheMainThreadAndReportsTheLanding) {
    model->setFollowPointer(false);
    bool landed = false;
    at(0);
    model->flyAndLand({524, 120}, [&] { landed = true; });
    EXPECT_EQ(posted.size(), 1u);
    stepAt(1);
    EXPECT_EQ(model->pose().tip, (Point{124, 120}));  // nothing flies before the hop ran
    at(1);
    EXPECT_EQ(runPosted(), 1u);
    stepAt(1.599);
    EXPECT_FALSE(landed);
    stepAt(1.601);
    EXPECT_TRUE(landed);

    // A model gone before the hop runs is left alone.
    model->flyAndLand({0, 0}, [&] { landed = false; });
    model.reset();
    EXPECT_EQ(runPosted(), 1u);
    EXPECT_TRUE(landed);
}

TEST_F(BuddyModelTest, FlyAndLandFromAnotherThreadTouchesNothingThere) {
    model->setFollowPointer(false);
    std::thread::id landedOn;
    std::thread worker([&] {
        model->flyAndLand({524, 120}, [&] { landedOn = std::this_thread::get_id(); });
    });
    worker.join();
    EXPECT_EQ(model->pose().tip, (Point{124, 120}));
    at(0);
    ASSERT_EQ(runPosted(), 1u);
    stepAt(1);
    EXPECT_EQ(landedOn, std::this_thread::get_id());
}

TEST_F(BuddyModelTest, MicrophoneLevelIsClampedBeforeSmoothing) {
    // One first step (1/60 s) rises by 1 - e^(-(1/60) / 0.04) of the way.
    const double rise = 1 - std::exp(-(1.0 / 60) / 0.04);
    struct Case {
        double given, afterOneStep;
    };
    for (const Case& c : {Case{1.7, rise}, Case{1, rise}, Case{0.6, 0.6 * rise}, Case{-0.2, 0}, Case{NAN, 0},
                          Case{INFINITY, rise}, Case{-INFINITY, 0}}) {
        SCOPED_TRACE(c.given);
        model = makeModel(Point{});
        model->setMicLevel(c.given);
        stepAt(1);
        EXPECT_DOUBLE_EQ(model->micLevel(), c.afterOneStep);
    }
}

TEST_F(BuddyModelTest, InkMarksLeaveAfterTheirOwnTimes) {
    using Ink = BuddyModel::Ink;
    model->draw(Ink{Ink::newID(), "circle", Rect(0, 0, 20, 20), Color{}, t0 + 1});
    model->draw(Ink{Ink::newID(), "text", Rect(5, 5, 40, 40), Color{}, t0 + 2, "Here"});
    ASSERT_EQ(model->ink().size(), 2u);
    EXPECT_NE(model->ink()[0].id, model->ink()[1].id);
    EXPECT_EQ(model->ink()[0].id.size(), 36u);

    int inkWrites = 0;
    model->addObserver([&](Field f) { inkWrites += f == Field::ink; });
    stepAt(1);
    EXPECT_EQ(model->ink().size(), 2u);
    EXPECT_EQ(inkWrites, 0);  // nothing due: not written
    stepAt(1.01);
    ASSERT_EQ(model->ink().size(), 1u);
    EXPECT_EQ(model->ink()[0].shape, "text");
    EXPECT_EQ(inkWrites, 1);
    stepAt(2);
    EXPECT_EQ(model->ink().size(), 1u);
    stepAt(2.01);
    EXPECT_TRUE(model->ink().empty());
    EXPECT_EQ(inkWrites, 2);
}
