#include <cmath>
#include <numbers>

#include "companion/view/BuddySheetView.h"
#include "companion/view/LabelPill.h"
#include "companion/view/ViewFixture.h"

namespace taluvar::test {
namespace {

using BuddySheetViewTest = ViewFixture;

TEST(BuddySheetRows, SevenStatesWithoutWaitingAndTheErrorCardHeadedError) {
    auto rows = BuddySheetView::defaultRows();
    ASSERT_EQ(rows.size(), 7u);
    std::vector<BuddyState> states;
    for (const auto& r : rows) states.push_back(r.state);
    EXPECT_EQ(states, (std::vector<BuddyState>{BuddyState::idle, BuddyState::listening, BuddyState::thinking,
                                               BuddyState::working, BuddyState::paused, BuddyState::error,
                                               BuddyState::done}));
    EXPECT_EQ(rows[5].title, QStringLiteral("Can't find Search"));
    EXPECT_EQ(BuddySheetView::heading(rows[5]), QStringLiteral("Error"));
    EXPECT_EQ(BuddySheetView::heading(rows[3]), QStringLiteral("Working"));
    EXPECT_EQ(rows[0].caption, QStringLiteral("Follows your cursor"));
}

TEST(BuddySheetMotion, TheListeningLevelSwingsBetweenATenthAndEightTenths) {
    double up = std::numbers::pi / 10;  // sin(5t) = 1
    EXPECT_NEAR(BuddySheetView::micLevel(up), 0.80, 1e-12);
    EXPECT_NEAR(BuddySheetView::micLevel(3 * up), 0.10, 1e-12);
}

TEST_F(BuddySheetViewTest, CardsAre150By180AndTheSheetIs1154By212) {
    BuddySheetView sheet(context(), [] { return 100.0; });
    EXPECT_EQ(sheet.sizeHint(), QSize(1154, 212));
    EXPECT_EQ(BuddySheetView::cardRect(0), QRectF(16, 16, 150, 180));
    EXPECT_EQ(BuddySheetView::cardRect(6).right(), 1154 - 16);
}

TEST_F(BuddySheetViewTest, EveryCardButIdleShowsItsPillAtTheSameHeight) {
    BuddySheetView sheet(context(), [] { return 100.0; });
    sheet.resize(sheet.sizeHint());
    QImage image = sheet.grab().toImage();
    // Each card's stage is 120 high; the pill's row lies 16 + 48 + 14 from its top.
    double pillMiddle = 16 + (120 - (48 + 14 + 26)) / 2.0 + 48 + 14 + 13;
    for (size_t i = 0; i < 7; ++i) {
        QRectF card = BuddySheetView::cardRect(i);
        // The bare stage, near the card's top-left corner.
        QColor stage = at(image, static_cast<int>(card.x() + 12), static_cast<int>(card.y() + 12));
        int y = static_cast<int>(card.y() + pillMiddle - 16);
        // The pill's stop button sits just left of the pill's right end.
        QSizeF pill = LabelPill::layout(sheet.rows()[i].title).size;
        int x = static_cast<int>(card.center().x() + std::min(pill.width(), card.width()) / 2 - 13);
        bool plain = near(at(image, x, y), stage, 4);
        if (sheet.rows()[i].state == BuddyState::idle)
            EXPECT_TRUE(plain) << i;
        else
            EXPECT_FALSE(plain) << i;
        // The figure sits at the same height in every card: its body just below the frame's centre.
        QColor body =
            at(image, static_cast<int>(card.center().x() + 4), static_cast<int>(card.y() + 16 + 24 + 4));
        EXPECT_FALSE(near(body, stage, 4)) << i;
    }
}

}  // namespace
}  // namespace taluvar::test
