#include <QFontMetricsF>
#include <QGuiApplication>

#include "companion/view/ConfirmPill.h"
#include "companion/view/PillTextButton.h"
#include "companion/view/ViewFixture.h"

namespace taluvar::test {
namespace {

using ConfirmPillTest = ViewFixture;

TEST(ConfirmPillCountdown, TheNumberRoundsUpAndTheArcDrainsClockwiseFromTheTop) {
    struct Case {
        double remaining, total;
        int64_t shown;
        double span;
    };
    for (const Case& c :
         {Case{2.01, 3, 3, -360 * 2.01 / 3}, Case{3.2, 10, 4, -360 * 0.32}, Case{10, 10, 10, -360},
          Case{0, 3, 0, 0}, Case{1.5, 0, 2, 0}, Case{1.5, -2, 2, 0}}) {
        EXPECT_EQ(ConfirmPill::shownSeconds(c.remaining), c.shown) << c.remaining;
        ConfirmPill::Arc arc = ConfirmPill::arc(c.remaining, c.total);
        EXPECT_EQ(arc.startDegrees, 90);
        EXPECT_NEAR(arc.spanDegrees, c.span, 1e-9) << c.remaining << "/" << c.total;
    }
    EXPECT_NEAR(ConfirmPill::fraction(2.01, 3), 0.67, 1e-12);
}

TEST_F(ConfirmPillTest, TheRowLaysOutRingSummarySecondsDividerAndButtons) {
    QString summary = QStringLiteral("Delete 3 files");
    ConfirmPill::Layout l = ConfirmPill::layout(summary, 5);
    QFontMetricsF label(qt::font(Theme::Typography::label));
    EXPECT_EQ(l.size.height(), 34);
    EXPECT_EQ(l.ring, QRectF(6, 6, 22, 22));
    EXPECT_EQ(l.summary.left(), 6 + 22 + 8);
    EXPECT_EQ(l.summary.width(), std::ceil(label.horizontalAdvance(summary)));
    EXPECT_EQ(l.seconds.left(), l.summary.right() + 8);
    EXPECT_EQ(l.divider.size(), QSizeF(0.5, 18));
    EXPECT_EQ(l.cancel.left(), l.divider.right() + 8);
    EXPECT_EQ(l.cancel.size(), PillTextButton::size(QStringLiteral("Cancel")));
    EXPECT_EQ(l.cancel.height(), 22);
    EXPECT_EQ(l.now.left(), l.cancel.right() + 8);
    EXPECT_EQ(l.size.width(), l.now.right() + 6);
    EXPECT_EQ(l.cancel.width(), std::ceil(label.horizontalAdvance(QStringLiteral("Cancel"))) + 18);
    // The pill grows with its summary.
    EXPECT_GT(ConfirmPill::layout(QStringLiteral("Delete 3 files from the desktop"), 5).size.width(),
              l.size.width());
}

TEST_F(ConfirmPillTest, AVeryLongSummaryIsCutSoTheButtonsStayInsideThePillsArea) {
    QString summary;
    for (int i = 0; i < 40; ++i) summary += QStringLiteral("delete everything ");
    ConfirmPill::Layout l = ConfirmPill::layout(summary, 5);
    EXPECT_LE(l.size.width(), ConfirmPill::maxWidth);
    EXPECT_TRUE(l.shownSummary.endsWith(QChar(0x2026)));
    // The accessibility label keeps the whole summary.
    EXPECT_TRUE(ConfirmPill::accessibleName(summary, 5).contains(summary.trimmed().toLower()));
}

TEST_F(ConfirmPillTest, TheSummaryShowsWholeOnOneLineUnlessItIsWiderThanTheScreen) {
    QFontMetricsF label(qt::font(Theme::Typography::label));
    auto summaryOf = [&label](double width) {
        QString s = QStringLiteral("Move the reports to the archive");
        while (label.horizontalAdvance(s) < width) s += QStringLiteral(" and the drafts");
        return s;
    };
    struct Case {
        double summaryWidth;
        double screenWidth;
        bool cut;
    };
    for (const Case& c : {Case{900, 1440, false}, Case{1100, 1440, false}, Case{1500, 1440, true},
                          Case{700, 800, true}, Case{3000, 2560, true}}) {
        QString summary = summaryOf(c.summaryWidth);
        ConfirmPill::Layout l = ConfirmPill::layout(summary, 5, c.screenWidth);
        EXPECT_EQ(l.shownSummary != summary, c.cut) << c.summaryWidth << " on " << c.screenWidth;
        EXPECT_LE(l.size.width(), c.screenWidth) << c.summaryWidth;
        EXPECT_LE(l.now.right(), c.screenWidth);
        if (c.cut) {
            EXPECT_TRUE(l.shownSummary.endsWith(QChar(0x2026)));
        } else {
            EXPECT_EQ(l.summary.width(), std::ceil(label.horizontalAdvance(summary)));
        }
        EXPECT_TRUE(ConfirmPill::accessibleName(summary, 5).contains(summary.toLower()));
    }
}

TEST_F(ConfirmPillTest, PressesLandOnCancelOrNowAndNowhereElse) {
    ConfirmPill::Layout l = ConfirmPill::layout(QStringLiteral("Delete 3 files"), 5);
    struct Case {
        QPointF at;
        ConfirmPill::Part part;
    };
    for (const Case& c :
         {Case{l.cancel.center(), ConfirmPill::Part::cancel},
          // The whole capsule is the button, also where its background is clear.
          Case{l.now.topLeft() + QPointF(1, 1), ConfirmPill::Part::now},
          Case{l.now.center(), ConfirmPill::Part::now}, Case{l.ring.center(), ConfirmPill::Part::none},
          Case{l.summary.center(), ConfirmPill::Part::none},
          Case{QPointF(l.cancel.right() + 4, 17), ConfirmPill::Part::none}}) {
        EXPECT_EQ(ConfirmPill::hit(l, c.at), c.part) << c.at.x() << "," << c.at.y();
    }
}

// Symptom guarded against: "in N s" and the pill around it changed width as the seconds counted down.
TEST_F(ConfirmPillTest, TheSecondsKeepTheirWidthAsTheyCountInAFaceWithProportionalDigits) {
    // The installed face whose digits differ most in width; many desktop faces' digits differ too.
    struct AppFont {
        QFont before = QGuiApplication::font();
        explicit AppFont(const QFont& font) { QGuiApplication::setFont(font); }
        ~AppFont() { QGuiApplication::setFont(before); }
    } face(QFont(QStringLiteral("D050000L")));
    QFontMetricsF metrics(qt::font(Theme::Typography::callout));
    ASSERT_NE(metrics.horizontalAdvance(QStringLiteral("in 1 s")),
              metrics.horizontalAdvance(QStringLiteral("in 7 s")));

    QString summary = QStringLiteral("Delete 3 files");
    auto sizeAt = [&](int64_t n) { return ConfirmPill::layout(summary, n).size; };
    for (int64_t n = 1; n <= 9; ++n) EXPECT_EQ(sizeAt(n), sizeAt(8)) << n;
    for (int64_t n : {10, 11, 17, 20, 41, 77, 99}) EXPECT_EQ(sizeAt(n), sizeAt(10)) << n;

    // Drawn, the text after the number stays where it was.
    auto lastInkedColumn = [&](double remaining) {
        QImage image = canvas(400, 40);
        QPainter p(&image);
        ConfirmPill::paint(p, QPointF(0, 0), summary, remaining, 20, false, ConfirmPill::Part::none,
                           context(), nullptr);
        p.end();
        QRectF seconds = ConfirmPill::layout(summary, ConfirmPill::shownSeconds(remaining)).seconds;
        int last = -1;
        for (int x = static_cast<int>(seconds.left()); x < static_cast<int>(seconds.right()) + 2; ++x)
            for (int y = 8; y < 26; ++y)
                if (at(image, x, y).alpha() > 100) last = x;
        return last;
    };
    int ten = lastInkedColumn(9.5);
    EXPECT_GT(ten, 0);
    EXPECT_EQ(lastInkedColumn(10.5), ten);
    EXPECT_EQ(lastInkedColumn(14.5), ten);
}

TEST(ConfirmPillText, TheLabelsAndTheAccessibilityTextsInEnglish) {
    EXPECT_EQ(ConfirmPill::secondsText(4), QStringLiteral("in 4 s"));
    EXPECT_EQ(ConfirmPill::accessibleName(QStringLiteral("Delete 3 Files"), 5),
              QStringLiteral("Noravel wants to delete 3 files in 5 seconds"));
    EXPECT_EQ(ConfirmPill::cancelLabel(), QStringLiteral("Cancel"));
    EXPECT_EQ(ConfirmPill::nowLabel(), QStringLiteral("Now"));
    EXPECT_EQ(ConfirmPill::approveActionName(), QStringLiteral("Do it now"));
}

TEST(PillTextButton, CancelIsTintedAndDarkerWhilePressedNowIsClear) {
    QColor ink = QColor::fromRgbF(0, 0, 0, 0.85f);
    EXPECT_NEAR(PillTextButton::background(true, false, ink).alphaF(), 0.85 * 0.07, 1e-3);
    EXPECT_NEAR(PillTextButton::background(true, true, ink).alphaF(), 0.85 * 0.14, 1e-3);
    EXPECT_EQ(PillTextButton::background(false, false, ink).alpha(), 0);
    EXPECT_EQ(PillTextButton::background(false, true, ink).alpha(), 0);
}

TEST_F(ConfirmPillTest, HoveringTurnsTheTrackOrangeAndTheProgressKeepsItsColour) {
    QString summary = QStringLiteral("Delete 3 files");
    auto render = [&](bool hovering) {
        QImage image = canvas(400, 50);
        QPainter p(&image);
        ConfirmPill::paint(p, QPointF(0, 0), summary, 1.5, 6, hovering, ConfirmPill::Part::none, context(),
                           nullptr);
        return image;
    };
    // A quarter of the ring is left: the arc covers the top-right quarter; the
    // track shows at the left, on the ring's 11-point radius around (17, 17).
    QImage plain = render(false), hovering = render(true);
    QColor trackPlain = at(plain, 6, 17), trackHover = at(hovering, 6, 17);
    EXPECT_GT(trackHover.red() - trackHover.blue(), trackPlain.red() - trackPlain.blue() + 10);
    QColor arc = at(hovering, 25, 9);
    EXPECT_TRUE(near(arc, at(plain, 25, 9), 2));
    EXPECT_GT(arc.red(), 200);
}

}  // namespace
}  // namespace taluvar::test
