#include <QFontMetricsF>
#include <QPainterPath>

#include "companion/view/BubbleShape.h"
#include "companion/view/SpeechBubble.h"
#include "companion/view/ViewFixture.h"

namespace taluvar::test {
namespace {

using SpeechBubbleTest = ViewFixture;
using Bubble = BuddyModel::Bubble;

// The tail piece: the last move-to of the path and the points after it.
std::vector<QPointF> tailPoints(const QPainterPath& path) {
    int start = 0;
    for (int i = 0; i < path.elementCount(); ++i) {
        if (path.elementAt(i).isMoveTo()) start = i;
    }
    std::vector<QPointF> points;
    for (int i = start; i < path.elementCount(); ++i) points.emplace_back(path.elementAt(i));
    return points;
}

TEST(BubbleShape, TheTailReachesFromTheBodyToTheEdgeOnItsSide) {
    QRectF r(0, 0, 200, 40);
    EXPECT_EQ(BubbleShape::body(r, false), QRectF(0, 0, 192, 40));
    auto right = tailPoints(BubbleShape{false}.path(r));
    // Qt keeps each quadratic curve as a cubic one: two control points and the end.
    ASSERT_EQ(right.size(), 7u);
    EXPECT_EQ(right[0], QPointF(191, 15));
    EXPECT_EQ(right[3], QPointF(200, 20));
    EXPECT_EQ(right[6], QPointF(191, 25));

    EXPECT_EQ(BubbleShape::body(r, true), QRectF(8, 0, 192, 40));
    auto left = tailPoints(BubbleShape{true}.path(r));
    ASSERT_EQ(left.size(), 7u);
    EXPECT_EQ(left[0], QPointF(9, 15));
    EXPECT_EQ(left[3], QPointF(0, 20));
    EXPECT_EQ(left[6], QPointF(9, 25));

    EXPECT_EQ(BubbleShape::cornerRadius(QRectF(0, 0, 100, 20)), 10);
    EXPECT_EQ(BubbleShape::cornerRadius(QRectF(0, 0, 100, 60)), 14);
    // The border's outline takes in the tail.
    QPainterPath outline = BubbleShape{false}.outline(r);
    EXPECT_TRUE(outline.contains(QPointF(197, 20)));
    EXPECT_FALSE(outline.contains(QPointF(197, 10)));
}

TEST_F(SpeechBubbleTest, ASayBubbleTypesItsTextAndATranscriptShowsAllWithABlinkingCaret) {
    Bubble say{"0123456789", Bubble::Style::say, 100};
    EXPECT_EQ(SpeechBubble::shownText(say, 100), QString());
    EXPECT_EQ(SpeechBubble::shownText(say, 100.05), QStringLiteral("01"));
    EXPECT_EQ(SpeechBubble::shownText(say, 100.22), QStringLiteral("0123456789"));
    EXPECT_TRUE(SpeechBubble::layout(say, 100.22, true).caret.isEmpty());

    Bubble heard{"open the settings", Bubble::Style::transcript, 100};
    EXPECT_EQ(SpeechBubble::shownText(heard, 100), QStringLiteral("open the settings"));
    SpeechBubble::Layout l = SpeechBubble::layout(heard, 100, true);
    EXPECT_EQ(l.caret.size(), QSizeF(1.5, 15));
    EXPECT_EQ(l.caret.left(), l.text.right() + 1);
    EXPECT_TRUE(SpeechBubble::caretVisible(12.2));
    EXPECT_FALSE(SpeechBubble::caretVisible(12.7));

    // User-perceived characters: a family emoji is one character.
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    Bubble emoji{family + "ab", Bubble::Style::say, 0};
    EXPECT_EQ(SpeechBubble::shownText(emoji, 0.023), QString::fromStdString(family));
}

TEST_F(SpeechBubbleTest, TheTextIsPaddedTwentyOnTheTailSideAndWrapsAtMostFourLinesOf216Points) {
    Bubble one{"Sure.", Bubble::Style::transcript, 0};
    SpeechBubble::Layout left = SpeechBubble::layout(one, 0, true);
    EXPECT_EQ(left.text.left(), 20);
    EXPECT_EQ(left.size.width(), 20 + 216 + 12);
    SpeechBubble::Layout right = SpeechBubble::layout(one, 0, false);
    EXPECT_EQ(right.text.left(), 12);
    EXPECT_EQ(right.size.width(), 12 + 216 + 20);
    EXPECT_EQ(left.lines.size(), 1);

    QString words;
    for (int i = 0; i < 60; ++i) words += QStringLiteral("word ");
    Bubble many{words.toStdString(), Bubble::Style::say, 0};
    SpeechBubble::Layout cut = SpeechBubble::layout(many, 100, true);
    ASSERT_EQ(cut.lines.size(), 4);
    EXPECT_TRUE(cut.lines.back().endsWith(QChar(0x2026)));
    QFontMetricsF metrics(qt::font(Theme::Typography::bubble));
    for (const QString& line : cut.lines) EXPECT_LE(metrics.horizontalAdvance(line), 216.0 + 0.5);
    EXPECT_EQ(cut.size.height(), std::ceil(4 * metrics.lineSpacing()) + 18);

    // Two lines grow the bubble by one line; the height follows the text, not the frame.
    Bubble two{"one two three four five six seven eight nine ten eleven", Bubble::Style::say, 0};
    SpeechBubble::Layout twice = SpeechBubble::layout(two, 100, true);
    EXPECT_EQ(twice.lines.size(), 2);
    EXPECT_EQ(twice.size.height(), std::ceil(2 * metrics.lineSpacing()) + 18);
}

TEST(SpeechBubbleFade, ABubbleRisesFourPointsAsItFades) {
    Bubble say{"0123456789", Bubble::Style::say, 0};
    // 10 characters, one word: the hold ends at 0.22 + 3 + 0.04.
    double holdEnd = 0.22 + 3 + 0.04;
    EXPECT_NEAR(say.opacity(holdEnd), 1, 1e-9);
    EXPECT_NEAR(SpeechBubble::riseOffset(say.opacity(holdEnd)), 0, 1e-9);
    EXPECT_NEAR(say.opacity(holdEnd + 0.2), 0.5, 1e-9);
    EXPECT_NEAR(SpeechBubble::riseOffset(say.opacity(holdEnd + 0.2)), -2, 1e-9);
    EXPECT_NEAR(SpeechBubble::riseOffset(say.opacity(holdEnd + 0.4)), -4, 1e-9);
}

TEST_F(SpeechBubbleTest, ASayBubbleIsInPrimaryInkATranscriptInSecondary) {
    auto inkOf = [&](Bubble::Style style) {
        Bubble b{"WWWWWWWW", style, 0};
        QImage image = canvas(260, 60);
        QPainter p(&image);
        SpeechBubble::paint(p, QPointF(0, 0), b, 1, true, context(), nullptr);
        p.end();
        // The darkest pixel in the text row.
        SpeechBubble::Layout l = SpeechBubble::layout(b, 1, true);
        int darkest = 255;
        for (int x = static_cast<int>(l.text.left()); x < static_cast<int>(l.text.right()); ++x) {
            for (int y = static_cast<int>(l.text.top()); y < static_cast<int>(l.text.bottom()); ++y)
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
        }
        return darkest;
    };
    EXPECT_LT(inkOf(Bubble::Style::say) + 40, inkOf(Bubble::Style::transcript));
}

TEST_F(SpeechBubbleTest, TypingShowsTheLineUpToTheTypedCharactersAtItsFinalPlace) {
    // Ten W's: each character takes 0.022 s, so half way five are shown.
    Bubble b{"WWWWWWWWWW", Bubble::Style::say, 0};
    SpeechBubble::Layout whole = SpeechBubble::layout(b, 1, true);
    SpeechBubble::Layout half = SpeechBubble::layout(b, 0.111, true);
    ASSERT_EQ(half.lines.size(), 1);
    EXPECT_EQ(half.lines[0], QStringLiteral("WWWWW"));
    ASSERT_EQ(half.drawn.size(), 1u);
    QFontMetricsF metrics(qt::font(Theme::Typography::bubble));
    EXPECT_NEAR(half.drawn[0].width, metrics.horizontalAdvance(QStringLiteral("WWWWW")), 1);
    auto inkColumns = [&](double time) {
        QImage image = canvas(260, 60);
        {
            QPainter p(&image);
            SpeechBubble::paint(p, QPointF(0, 0), b, time, true, context(), nullptr);
        }
        // The columns of the text row where dark ink shows, left and right ends,
        // right of the tail and left of the border.
        int first = -1, last = -1;
        for (int x = 10; x < 240; ++x) {
            for (int y = static_cast<int>(whole.text.top()); y < static_cast<int>(whole.text.bottom()); ++y) {
                if (qGray(image.pixel(x, y)) < 100 && qAlpha(image.pixel(x, y)) > 100) {
                    if (first < 0) first = x;
                    last = x;
                }
            }
        }
        return std::make_pair(first, last);
    };
    auto [halfFirst, halfLast] = inkColumns(0.111);
    auto [wholeFirst, wholeLast] = inkColumns(1);
    // The same place and size as the finished line, cut after the fifth W.
    EXPECT_EQ(halfFirst, wholeFirst);
    EXPECT_NEAR(halfFirst, whole.text.left(), 3);
    // Ink stops a few pixels short of the advance (the glyphs' side bearings).
    EXPECT_NEAR(halfLast - halfFirst, metrics.horizontalAdvance(QStringLiteral("WWWWW")), 6);
    EXPECT_NEAR(wholeLast - wholeFirst, metrics.horizontalAdvance(QStringLiteral("WWWWWWWWWW")), 6);
    EXPECT_GT(wholeLast - halfLast, 50);
}

}  // namespace
}  // namespace taluvar::test
