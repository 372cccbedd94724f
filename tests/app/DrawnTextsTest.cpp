#include "app/DrawnTexts.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace taluvar::test {
namespace {

// Paints its text where a widget painting itself would, a little in from its corner.
class PaintedText final : public QWidget {
  public:
    explicit PaintedText(QString text) : m_text(std::move(text)) { setFixedSize(120, 30); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.translate(10, 5);
        painter.drawText(QRectF(0, 0, 100, 20), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

  private:
    QString m_text;
};

QLabel* label(QWidget& window, const QString& text, QRect geometry) {
    auto* l = new QLabel(text, &window);
    l->setGeometry(geometry);
    return l;
}

TEST(DrawnTexts, EveryVisibleTextIsRecordedWhereItShowsWithItsPlaceAndNothingOfHiddenWidgets) {
    QWidget window;
    window.resize(300, 200);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(20, 20, 20, 20);
    auto* painted = new PaintedText(QStringLiteral("painted"));
    column->addWidget(new QLabel(QStringLiteral("first")));
    column->addWidget(new QLabel(QStringLiteral("second")));
    column->addWidget(painted);
    auto* field = new QLineEdit;
    field->setPlaceholderText(QStringLiteral("Ask anything"));
    column->addWidget(field);
    auto* hidden = new QLabel(QStringLiteral("hidden"));
    column->addWidget(hidden);
    hidden->hide();
    window.show();

    std::vector<DrawnText> texts = drawnTexts(window);
    std::vector<std::string> shown;
    for (const DrawnText& t : texts) shown.push_back(t.text.toStdString());
    EXPECT_EQ(shown, (std::vector<std::string>{"first", "second", "painted", "Ask anything"}));
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].place.toStdString(), "QLabel.0");
    EXPECT_EQ(texts[1].place.toStdString(), "QLabel.1");
    // A widget class without a meta-object of its own goes by its base's name.
    EXPECT_EQ(texts[2].place.toStdString(), "QWidget.0");
    // The painter's own translation and the widget's place in the window both count.
    const QPoint origin = painted->mapTo(&window, QPoint());
    EXPECT_NEAR(texts[2].box.left(), origin.x() + 10, 0.5);
    EXPECT_GT(texts[2].box.top(), origin.y() + 5);
    EXPECT_LT(texts[2].box.bottom(), origin.y() + 25);
    EXPECT_NEAR(texts[2].box.width(),
                QFontMetricsF(painted->font()).horizontalAdvance(QStringLiteral("painted")), 0.5);
    EXPECT_EQ(texts[2].room, QRectF(QRect(origin, painted->size())));
    EXPECT_TRUE(cutTexts(texts).empty()) << ::testing::PrintToString(cutTexts(texts));
    EXPECT_TRUE(overlappingTexts(texts).empty()) << ::testing::PrintToString(overlappingTexts(texts));
}

TEST(DrawnTexts, ATextWithoutRoomIsCutWhetherTooNarrowTooShortOrOutsideTheWindow) {
    struct Case {
        const char* what;
        QRect geometry;
        bool wrap;
        bool cut;
    };
    const QString words = QStringLiteral("Several words that need some room");
    const int advance = QFontMetrics(QLabel().font()).horizontalAdvance(words);
    const int lineHeight = QFontMetrics(QLabel().font()).height();
    const Case cases[] = {
        {"roomy", {10, 10, advance + 4, lineHeight + 4}, false, false},
        {"too narrow", {10, 10, advance / 2, lineHeight + 4}, false, true},
        {"wrapped with height for its lines", {10, 10, advance / 2, 3 * lineHeight + 4}, true, false},
        {"wrapped with one line's height", {10, 10, advance / 2, lineHeight + 2}, true, true},
        {"past the window's edge", {400 - advance / 2, 10, advance + 4, lineHeight + 4}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.resize(400, 100);
        label(window, words, c.geometry)->setWordWrap(c.wrap);
        window.show();
        std::vector<DrawnText> texts = drawnTexts(window);
        ASSERT_FALSE(texts.empty());
        std::vector<std::string> cut = cutTexts(texts);
        EXPECT_EQ(!cut.empty(), c.cut) << ::testing::PrintToString(cut);
        if (c.cut && !cut.empty()) {
            EXPECT_NE(cut.front().find("QLabel.0"), std::string::npos) << cut.front();
        }
    }
}

TEST(DrawnTexts, ALineHalfScrolledOutOfAScrollViewIsNotCutButOneTooNarrowInItIs) {
    const QString words = QStringLiteral("Several words that need some room");
    const int advance = QFontMetrics(QLabel().font()).horizontalAdvance(words);
    const int lineHeight = QFontMetrics(QLabel().font()).height();
    struct Case {
        const char* what;
        int width;
        bool cut;
    };
    const Case cases[] = {{"roomy", advance + 4, false}, {"too narrow", advance / 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.resize(400, 100);
        auto* area = new QScrollArea(&window);
        area->setGeometry(0, 0, 400, 100);
        auto* content = new QWidget;
        content->resize(380, 300);
        QLabel* line = label(*content, words, {});
        area->setWidget(content);
        window.show();
        // Its line runs across the viewport's bottom edge.
        line->setGeometry(10, area->viewport()->height() - lineHeight / 2, c.width, lineHeight + 4);
        const std::vector<DrawnText> texts = drawnTexts(window);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].view,
                  QRectF(QRect(area->viewport()->mapTo(&window, QPoint()), area->viewport()->size())));
        EXPECT_EQ(!cutTexts(texts).empty(), c.cut) << ::testing::PrintToString(cutTexts(texts));
    }
}

TEST(DrawnTexts, TextsCoveringEachOtherOverlapAndTextsSideBySideDoNot) {
    QWidget window;
    window.resize(300, 100);
    const int advance = QFontMetrics(window.font()).horizontalAdvance(QStringLiteral("left"));
    label(window, QStringLiteral("left"), {10, 10, advance + 2, 20});
    label(window, QStringLiteral("right"), {12 + advance, 10, 100, 20});
    label(window, QStringLiteral("far"), {200, 10, 50, 20});
    window.show();
    EXPECT_TRUE(overlappingTexts(drawnTexts(window)).empty());

    label(window, QStringLiteral("over"), {190, 12, 50, 20})->show();
    std::vector<std::string> overlaps = overlappingTexts(drawnTexts(window));
    ASSERT_EQ(overlaps.size(), 1u) << ::testing::PrintToString(overlaps);
    EXPECT_NE(overlaps[0].find("QLabel.2 \"far\" overlaps QLabel.3 \"over\""), std::string::npos)
        << overlaps[0];
}

TEST(DrawnTexts, ACharacterNoFontHasIsFoundAndCyrillicInTheTestFontIsNot) {
    QWidget window;
    window.resize(300, 100);
    // U+10FFFD is a private use character that no font of the machine draws.
    label(window, QStringLiteral("Привет, мир"), {10, 10, 200, 20});
    label(window, QStringLiteral("ok ") + QString::fromUcs4(U"\U0010FFFD"), {10, 40, 200, 20});
    window.show();
    std::vector<std::string> boxed = textsWithoutGlyphs(drawnTexts(window));
    ASSERT_EQ(boxed.size(), 1u) << ::testing::PrintToString(boxed);
    EXPECT_NE(boxed[0].find("QLabel.1"), std::string::npos) << boxed[0];
    EXPECT_NE(boxed[0].find("no glyph for \"\U0010FFFD\""), std::string::npos) << boxed[0];
}

TEST(DrawnTexts, AHeldTextShownShortenedToAnEllipsisIsElidedAndOneWithItsOwnEllipsisIsNot) {
    struct Case {
        const char* what;
        QString placeholder;
        int width;
        bool elided;
    };
    const QString longer = QStringLiteral("Ask the agent to do something for you");
    const int advance = QFontMetrics(QLineEdit().font()).horizontalAdvance(longer);
    const Case cases[] = {
        {"roomy", longer, advance + 40, false},
        {"narrow", longer, advance / 2, true},
        {"an ellipsis of its own", QStringLiteral("Ask…"), advance + 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.resize(advance + 60, 60);
        auto* field = new QLineEdit(&window);
        field->setPlaceholderText(c.placeholder);
        field->setGeometry(5, 5, c.width, 30);
        window.show();
        std::vector<DrawnText> texts = drawnTexts(window);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.front().held.toStdString(), c.placeholder.toStdString());
        std::vector<std::string> elided = elidedTexts(texts);
        EXPECT_EQ(!elided.empty(), c.elided) << ::testing::PrintToString(elided);
    }
}

DrawnText at(const char* place, const QString& text) {
    return DrawnText{QString::fromUtf8(place), text, QFont(), QRectF(), QRectF()};
}

TEST(DrawnTexts, ElisionsAndUnchangedLatinTextsCountAgainstTheSamePlaceOfTheReference) {
    const std::vector<DrawnText> english{
        at("Title.0", QStringLiteral("Ask Noravel anything…")),
        at("Row.0", QStringLiteral("Search for Mira")), at("Row.0", QStringLiteral("8.4 s")),
        at("Button.0", QStringLiteral("Stop")), at("Button.1", QStringLiteral("Quit"))};
    const std::vector<DrawnText> shown{
        // Its own ellipsis, as the English has one.
        at("Title.0", QStringLiteral("Noravel に何でも頼む…")),
        // Cut short where the English was not.
        at("Row.0", QStringLiteral("Search f…Mira")), at("Row.0", QStringLiteral("8.4 s")),
        // Left in English, once on purpose and once not.
        at("Button.0", QStringLiteral("Stop")), at("Button.1", QStringLiteral("Quit")),
        // The same word at another place is another text.
        at("Button.2", QStringLiteral("Quit"))};
    EXPECT_EQ(newElisions(english, shown), (std::vector<std::string>{"Row.0 \"Search f…Mira8.4 s\""}));
    auto kept = [](const QString& text) {
        return text == QStringLiteral("Stop") || text == QStringLiteral("8.4 s");
    };
    EXPECT_EQ(untranslatedTexts(english, shown, kept), (std::vector<std::string>{"Button.1 \"Quit\""}));
}

}  // namespace
}  // namespace taluvar::test
