#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "BuddyFixture.h"

using namespace taluvar;
using taluvar::test::BuddyFixture;
using Priority = Announcements::Priority;

class ConfirmCountdownTest : public BuddyFixture {
  protected:
    ConfirmCountdownTest() {
        model->setOnConfirm(
            [this](const std::string& id, bool approved) { answers.emplace_back(id, approved); });
    }
    std::vector<std::pair<std::string, bool>> answers;
};

TEST_F(ConfirmCountdownTest, RequestWaitsForTheUserAndAnnouncesIt) {
    at(0);
    model->requestConfirm("c1", "Delete 3 Files", 5);
    ASSERT_TRUE(model->confirm());
    EXPECT_EQ(*model->confirm(), (BuddyModel::Confirm{"c1", "Delete 3 Files", 5, t0, 0, std::nullopt}));
    EXPECT_EQ(model->state(), BuddyState::waiting);
    EXPECT_EQ(model->labelText(), "Waiting for you");
    EXPECT_EQ(announcements.entries(),
              (std::vector<RecordingAnnouncements::Entry>{
                  {"Noravel is Waiting for you", Priority::medium},
                  {"Noravel wants to delete 3 files in 5 seconds", Priority::high}}));

    // A new request replaces the pending one without answering it; the state
    // does not change, so only the high announcement goes out.
    announcements.clear();
    at(1);
    model->requestConfirm("c2", "Send the email", 12.9);
    EXPECT_EQ(model->confirm()->id, "c2");
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(announced(), (std::vector<std::string>{"Noravel wants to send the email in 12 seconds"}));
}

TEST_F(ConfirmCountdownTest, CountdownLengthAndTheSecondsAnnounced) {
    struct Case {
        double countdown, total;
        const char* seconds;
    };
    for (const Case& c : {Case{0.4, 1, "0"}, Case{1, 1, "1"}, Case{10, 10, "10"}, Case{2.999, 2.999, "2"},
                          Case{1e30, 1e30, "9223372036854775807"}, Case{NAN, 1, "0"}}) {
        SCOPED_TRACE(c.countdown);
        model = makeModel(Point{});
        announcements.clear();
        model->requestConfirm("c", "Pay", c.countdown);
        EXPECT_EQ(model->confirm()->total, c.total);
        EXPECT_EQ(announced().back(), std::string("Noravel wants to pay in ") + c.seconds + " seconds");
    }
}

TEST_F(ConfirmCountdownTest, RunningOutDeclines) {
    at(0);
    model->requestConfirm("c1", "Delete", 10);
    EXPECT_EQ(model->confirm()->remaining(t0), 10);
    EXPECT_EQ(model->confirm()->remaining(t0 + 6), 4);
    EXPECT_EQ(model->confirm()->remaining(t0 + 10), 0);
    EXPECT_EQ(model->confirm()->remaining(t0 + 50), 0);

    stepAt(9.99);
    EXPECT_TRUE(model->confirm());
    announcements.clear();
    stepAt(10);
    EXPECT_FALSE(model->confirm());
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, bool>>{{"c1", false}}));
    EXPECT_EQ(model->state(), BuddyState::idle);
    EXPECT_EQ(announced(), (std::vector<std::string>{"Noravel is idle"}));
    stepAt(11);
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(ConfirmCountdownTest, HoveringPausesTheCountdown) {
    at(0);
    model->requestConfirm("c1", "Delete", 10);
    at(2);
    model->hoverConfirm(true);
    at(4);
    model->hoverConfirm(true);  // a second begin: the first start counts
    EXPECT_EQ(model->confirm()->hoverStart, t0 + 2);
    for (double t : {2.0, 5.0, 7.0}) EXPECT_EQ(model->confirm()->remaining(t0 + t), 8) << t;
    stepAt(10);  // would have run out without the hover
    EXPECT_TRUE(model->confirm());
    at(7);
    model->hoverConfirm(false);
    model->hoverConfirm(false);  // a second end changes nothing
    EXPECT_EQ(model->confirm()->pausedFor, 5);
    EXPECT_EQ(model->confirm()->hoverStart, std::nullopt);
    stepAt(14.99);
    EXPECT_TRUE(model->confirm());
    stepAt(15);
    EXPECT_FALSE(model->confirm());
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, bool>>{{"c1", false}}));
}

TEST_F(ConfirmCountdownTest, AnswersByTheUser) {
    at(0);
    model->requestConfirm("c1", "Delete", 10);
    at(3);
    model->answerConfirm(true);
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, bool>>{{"c1", true}}));
    EXPECT_EQ(model->state(), BuddyState::working);
    EXPECT_EQ(model->labelText(), "Working");
    stepAt(20);
    EXPECT_EQ(answers.size(), 1u);
    model->answerConfirm(false);  // nothing pending: ignored
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(model->state(), BuddyState::working);

    at(30);
    model->requestConfirm("c2", "Pay", 10);
    model->answerConfirm(false);
    EXPECT_EQ(answers.back(), (std::pair<std::string, bool>{"c2", false}));
    EXPECT_EQ(model->state(), BuddyState::idle);
    EXPECT_EQ(model->labelText(), "");

    // Without anyone listening the state still changes.
    model->setOnConfirm({});
    model->requestConfirm("c3", "Pay", 10);
    model->answerConfirm(true);
    EXPECT_EQ(model->state(), BuddyState::working);
    EXPECT_FALSE(model->confirm());
}

TEST_F(ConfirmCountdownTest, OtherStatesDropThePendingConfirmationUnanswered) {
    model->requestConfirm("c1", "Delete", 10);
    model->set(BuddyState::waiting, "Still waiting");
    EXPECT_TRUE(model->confirm());
    model->setLabel("Waiting for you");
    EXPECT_TRUE(model->confirm());

    for (BuddyState state : allBuddyStates) {
        if (state == BuddyState::waiting) continue;
        SCOPED_TRACE(std::string(rawValue(state)));
        model->requestConfirm("c", "Delete", 10);
        model->set(state);
        EXPECT_FALSE(model->confirm());
    }
    EXPECT_TRUE(answers.empty());
}

TEST_F(ConfirmCountdownTest, HoverAndAnswerWithoutAConfirmationChangeNothing) {
    std::vector<BuddyModel::Field> heard;
    model->addObserver([&](BuddyModel::Field f) { heard.push_back(f); });
    model->hoverConfirm(true);
    model->hoverConfirm(false);
    model->answerConfirm(true);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(model->state(), BuddyState::idle);
    EXPECT_TRUE(answers.empty());

    // Each hover change that reaches a pending confirmation is published.
    model->requestConfirm("c", "Delete", 10);
    heard.clear();
    model->hoverConfirm(true);
    model->hoverConfirm(true);
    EXPECT_EQ(heard,
              (std::vector<BuddyModel::Field>{BuddyModel::Field::confirm, BuddyModel::Field::confirm}));
}
