#include <QFontMetricsF>

#include "companion/view/LabelPill.h"
#include "companion/view/SurfaceCache.h"
#include "companion/view/ViewFixture.h"

namespace taluvar::test {
namespace {

using LabelPillTest = ViewFixture;

TEST_F(LabelPillTest, TheWidthIsTheTextPlusDotStopButtonSpacingAndPadding) {
    QFontMetricsF metrics(qt::font(Theme::Typography::label));
    for (const char* text : {"Working", "Thinking", "Waiting for you", "Opening the settings window", ""}) {
        QString t = QString::fromUtf8(text);
        LabelPill::Layout l = LabelPill::layout(t);
        double textWidth = std::ceil(metrics.horizontalAdvance(t));
        EXPECT_EQ(l.size.width(), 10 + 6 + 7 + textWidth + 7 + 18 + 4) << text;
        EXPECT_EQ(l.size.height(), 26);
        EXPECT_EQ(l.dot, QRectF(10, 10, 6, 6));
        EXPECT_EQ(l.stop.size(), QSizeF(18, 18));
        EXPECT_EQ(l.stop.right(), l.size.width() - 4);
        EXPECT_EQ(l.stop.top(), 4);
    }
    // Longer texts make wider pills.
    EXPECT_GT(LabelPill::layout(QStringLiteral("Waiting for you")).size.width(),
              LabelPill::layout(QStringLiteral("Working")).size.width());
}

TEST_F(LabelPillTest, OnlyTheStopButtonTakesAPress) {
    LabelPill::Layout l = LabelPill::layout(QStringLiteral("Working"));
    struct Case {
        QPointF at;
        LabelPill::Part part;
    };
    for (const Case& c :
         {Case{l.stop.center(), LabelPill::Part::stop}, Case{l.stop.topLeft(), LabelPill::Part::stop},
          Case{l.stop.bottomRight() + QPointF(0.5, 0.5), LabelPill::Part::none},
          Case{l.text.center(), LabelPill::Part::none}, Case{l.dot.center(), LabelPill::Part::none}}) {
        EXPECT_EQ(LabelPill::hit(l, c.at), c.part) << c.at.x() << "," << c.at.y();
    }
}

TEST(LabelPillMotion, TheDotPulsesOnlyWhileListeningAndTheLightSweepsEvery1_1Seconds) {
    EXPECT_NEAR(LabelPill::dotOpacity(BuddyState::listening, 0), 1, 1e-12);
    EXPECT_NEAR(LabelPill::dotOpacity(BuddyState::listening, 0.6), 0.1, 1e-12);
    EXPECT_NEAR(LabelPill::dotOpacity(BuddyState::listening, 1.2), 1, 1e-12);
    for (BuddyState s : allBuddyStates) {
        if (s != BuddyState::listening) {
            EXPECT_EQ(LabelPill::dotOpacity(s, 0.6), 1);
        }
    }
    EXPECT_NEAR(LabelPill::sweep(0), 0, 1e-12);
    EXPECT_NEAR(LabelPill::sweep(0.55), 0.5, 1e-12);
    EXPECT_NEAR(LabelPill::sweep(1.1 + 0.275), 0.25, 1e-12);
}

TEST(LabelPillText, TheAccessibilityLabelNamesNoravelAndTheText) {
    EXPECT_EQ(LabelPill::accessibleName(QStringLiteral("Working")), QStringLiteral("Noravel, Working"));
}

TEST_F(LabelPillTest, TheDotTakesTheStateColour) {
    struct Case {
        BuddyState state;
        Color dot;
    };
    for (const Case& c : {Case{BuddyState::error, Theme::Palette::cutaway(appearance)},
                          Case{BuddyState::done, Theme::Palette::landed(appearance)},
                          Case{BuddyState::paused, Theme::Palette::hold(appearance)},
                          Case{BuddyState::working, Theme::Palette::canopy(appearance)}}) {
        QImage image = canvas(200, 40);
        QPainter p(&image);
        SurfaceCache shadows;
        LabelPill::paint(p, QPointF(5, 5), c.state, QStringLiteral("Working"), 0, context(), &shadows);
        p.end();
        LabelPill::Layout l = LabelPill::layout(QStringLiteral("Working"));
        QPointF centre = l.dot.center() + QPointF(5, 5);
        EXPECT_TRUE(
            near(at(image, static_cast<int>(centre.x()), static_cast<int>(centre.y())), qt::color(c.dot), 6))
            << rawValue(c.state);
    }
}

}  // namespace
}  // namespace taluvar::test
