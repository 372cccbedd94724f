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
