#include "app/shell/SessionBuddy.h"

#include "companion/model/BuddyFixture.h"
#include "companion/model/FixedAppearance.h"
#include "companion/model/Theme.h"

namespace taluvar::test {
namespace {

class SessionBuddyTest : public BuddyFixture {
  protected:
    FixedAppearance appearance{Color::rgb255(200, 40, 120)};
    bool seen = false;
    SessionBuddy buddy{*model, appearance, [this] { return seen; }};

    static SessionOverlay::Ink mark(std::string id, std::string color) {
        return SessionOverlay::Ink{std::move(id),    "circle", Rect(10, 20, 30, 40),
                                   std::move(color), t0 + 5,   "here"};
    }
};

TEST_F(SessionBuddyTest, StatesReachTheModelAndComeBackTheSame) {
    for (int i = 0; i < 8; ++i) {
        auto state = static_cast<SessionOverlay::BuddyState>(i);
        buddy.set(state, std::nullopt);
        EXPECT_EQ(static_cast<int>(model->state()), i);
        EXPECT_EQ(buddy.state(), state);
    }
    buddy.set(SessionOverlay::BuddyState::working, "Clicking");
    EXPECT_EQ(model->labelText(), "Clicking");
}

TEST_F(SessionBuddyTest, InkIsDrawnInThePaletteAndReadBackWithItsToken) {
    buddy.draw(mark("a", "canopy"));
    buddy.draw(mark("b", "cutaway"));
    ASSERT_EQ(model->ink().size(), 2u);
    EXPECT_EQ(model->ink()[0].color, Theme::Palette::canopy(appearance));
    EXPECT_EQ(model->ink()[1].color, Theme::Palette::cutaway(appearance));
    EXPECT_EQ(buddy.ink(), (std::vector<SessionOverlay::Ink>{mark("a", "canopy"), mark("b", "cutaway")}));

    // A replacement keeps exactly the marks given, in order.
    buddy.setInk({mark("b", "cutaway"), mark("c", "sky")});
    EXPECT_EQ(buddy.ink(), (std::vector<SessionOverlay::Ink>{mark("b", "cutaway"), mark("c", "sky")}));
    EXPECT_EQ(model->ink()[1].color, Theme::Palette::sky(appearance));
}

TEST_F(SessionBuddyTest, ExpiredMarksDoNotKeepTheirTokens) {
    // A long session marks thousands of things, each for a moment.
    for (int i = 0; i < 1000; ++i) {
        SessionOverlay::Ink m = mark("m" + std::to_string(i), i % 2 == 0 ? "hold" : "sky");
        m.until = t0 + i + 0.5;
        buddy.draw(m);
        stepAt(i + 1);
    }
    EXPECT_TRUE(model->ink().empty());
    EXPECT_LE(buddy.tokensKept(), 1u);
    // The marks still on screen keep theirs.
    buddy.draw(mark("live", "landed"));
    buddy.draw(mark("also", "hold"));
    EXPECT_EQ(buddy.tokensKept(), 2u);
    ASSERT_EQ(buddy.ink().size(), 2u);
    EXPECT_EQ(buddy.ink()[0].color, "landed");
    EXPECT_EQ(buddy.ink()[1].color, "hold");
}

TEST_F(SessionBuddyTest, ConfirmationsAndCaptureVisibilityGoThrough) {
    std::vector<std::pair<std::string, bool>> answers;
    buddy.setOnConfirm([&](const std::string& id, bool approved) { answers.emplace_back(id, approved); });
    buddy.requestConfirm("k1", "Send the mail", 3);
    ASSERT_TRUE(model->confirm().has_value());
    EXPECT_EQ(model->confirm()->summary, "Send the mail");
    model->answerConfirm(true);
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, bool>>{{"k1", true}}));
    EXPECT_FALSE(buddy.visibleToCapture());
    seen = true;
    EXPECT_TRUE(buddy.visibleToCapture());
    EXPECT_DOUBLE_EQ(buddy.now(), t0);
}

}  // namespace
}  // namespace taluvar::test
