#include <QSignalSpy>

#include "companion/view/DemoStageView.h"
#include "companion/view/ViewFixture.h"

namespace taluvar::test {
namespace {

using DemoStageViewTest = ViewFixture;

TEST(DemoCard, StartsEmptyWithNoSearchYetAndSignalsEveryChange) {
    DemoCard card;
    EXPECT_EQ(card.query(), QString());
    EXPECT_EQ(card.result(), QStringLiteral("No search yet"));
    QSignalSpy changes(&card, &DemoCard::changed);
    card.setQuery(QStringLiteral("Ada"));
    card.setResult(QStringLiteral("1 result"));
    EXPECT_EQ(changes.count(), 2);
}

TEST(DemoStageLayout, TheWindowSitsLeftOfAndAboveTheCentreWithItsRowsFromTheTop) {
    auto l = DemoStageView::layout(QSizeF(600, 360));
    EXPECT_EQ(l.window, QRectF(300 - 60 - 180, 180 - 20 - 95, 360, 190));
    EXPECT_EQ(l.lights[0], QRectF(l.window.x() + 16, l.window.y() + 16, 11, 11));
    EXPECT_EQ(l.lights[2].x(), l.window.x() + 16 + 34);
    EXPECT_EQ(l.title.top(), l.lights[0].bottom() + 12);
    EXPECT_EQ(l.field.size(), QSizeF(220, 26));
    EXPECT_EQ(l.field.top(), l.title.bottom() + 12);
    EXPECT_EQ(l.button.left(), l.field.right() + 8);
    EXPECT_EQ(l.button.height(), 26);
    EXPECT_EQ(l.result.top(), l.field.bottom() + 12);
}

TEST(DemoStageField, TheFieldShowsThePlaceholderUntilAQueryIsTypedAndThenAStrongerOutline) {
    auto empty = DemoStageView::fieldText(QString());
    EXPECT_EQ(empty.first, QStringLiteral("Search"));
    auto typed = DemoStageView::fieldText(QStringLiteral("Ada"));
    EXPECT_EQ(typed.first, QStringLiteral("Ada"));
    EXPECT_EQ(typed.second, QColor(21, 23, 28));
    EXPECT_NE(empty.second, typed.second);
    EXPECT_EQ(DemoStageView::fieldOutline(QString()).width, 0.5);
    EXPECT_NEAR(DemoStageView::fieldOutline(QString()).color.alphaF(), 0.12, 0.01);
    EXPECT_EQ(DemoStageView::fieldOutline(QStringLiteral("Ada")).width, 1.5);
    EXPECT_NEAR(DemoStageView::fieldOutline(QStringLiteral("Ada")).color.alphaF(), 0.35, 0.01);
}

TEST_F(DemoStageViewTest, TheWindowStaysLightInTheDarkAppearanceAndRepaintsWhenTheCardChanges) {
    appearance.setAppearance(Appearance::dark);
    DemoCard card;
    DemoStageView view(card, context());
    view.resize(600, 360);
    auto l = DemoStageView::layout(QSizeF(600, 360));
    QImage empty = view.grab().toImage();
    QPoint inside = (l.result.bottomLeft() + QPointF(10, 20)).toPoint();
    EXPECT_EQ(at(empty, inside.x(), inside.y()), QColor(Qt::white));
    // The field's left edge: a faint outline while empty, a dark one with a query.
    int edgeX = static_cast<int>(l.field.left()), edgeY = static_cast<int>(l.field.center().y());
    card.setQuery(QStringLiteral("Ada"));
    QImage typed = view.grab().toImage();
    EXPECT_LT(qGray(typed.pixel(edgeX, edgeY)) + 30, qGray(empty.pixel(edgeX, edgeY)));
}

}  // namespace
}  // namespace taluvar::test
