#include "companion/view/DemoStageView.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "companion/model/Theme.h"
#include "companion/view/QtTheme.h"
#include "companion/view/SoftShadow.h"
#include "core/text/TextCatalog.h"

namespace taluvar {

namespace {

// The card's own light colours, the same in either appearance.
const QColor dark(21, 23, 28);
const QColor resultColor(90, 96, 108);
const QColor placeholderGrey(142, 142, 147);
const QColor buttonFill(242, 243, 245);
const QColor lightColors[3] = {QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64)};

constexpr double windowWidth = 360;
constexpr double windowHeight = 190;
constexpr double padding = 16;
constexpr double rowSpacing = 12;
constexpr double lightSize = 11;

QString titleText() {
    return QString::fromStdString(L("Directory"));
}
QString buttonText() {
    return QString::fromStdString(L("Search"));
}

}  // namespace

DemoStageView::DemoStageView(DemoCard& card, const ViewContext& context, QWidget* parent)
    : QWidget(parent), m_card(card), m_context(context) {
    QObject::connect(&m_card, &DemoCard::changed, this, [this] { update(); });
}

DemoStageView::Layout DemoStageView::layout(QSizeF size) {
    Layout l;
    QPointF centre(size.width() / 2 - 60, size.height() / 2 - 20);
    l.window = QRectF(centre.x() - windowWidth / 2, centre.y() - windowHeight / 2, windowWidth, windowHeight);
    double x = l.window.x() + padding, y = l.window.y() + padding;
    double width = windowWidth - 2 * padding;
    for (int i = 0; i < 3; ++i) l.lights[i] = QRectF(x + i * (lightSize + 6), y, lightSize, lightSize);
    y += lightSize + rowSpacing;
    double titleHeight = std::ceil(QFontMetricsF(qt::font(Theme::Typography::title)).height());
    l.title = QRectF(x, y, width, titleHeight);
    y += titleHeight + rowSpacing;
    l.field = QRectF(x, y, 220, 26);
    l.glass = QRectF(l.field.x() + 8, y + (26 - 11) / 2.0, 11, 11);
    l.fieldText = QRectF(l.glass.right() + 6, y, l.field.right() - 8 - (l.glass.right() + 6), 26);
    double buttonWidth =
        std::ceil(QFontMetricsF(qt::font(Theme::Typography::headline)).horizontalAdvance(buttonText())) + 20;
    l.button = QRectF(l.field.right() + 8, y, buttonWidth, 26);
    y += 26 + rowSpacing;
    l.result = QRectF(x, y, width, std::ceil(QFontMetricsF(qt::font(Theme::Typography::mono)).height()));
    return l;
}

DemoStageView::Outline DemoStageView::fieldOutline(const QString& query) {
    if (query.isEmpty()) return {QColor::fromRgbF(0, 0, 0, 0.12f), 0.5};
    return {QColor::fromRgbF(0, 0, 0, 0.35f), 1.5};
}

std::pair<QString, QColor> DemoStageView::fieldText(const QString& query) {
    if (query.isEmpty()) return {QStringLiteral("Search"), placeholderGrey};
    return {query, dark};
}

void DemoStageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QRectF all = rect();
    p.fillRect(all, qt::gradient(Theme::Gradient::altitude(*m_context.appearance), all));

    Layout l = layout(size());
    QPainterPath window;
    window.addRoundedRect(l.window, Theme::Radius::window, Theme::Radius::window);
    SoftShadow::Image shadow =
        SoftShadow::ofPath(window, 20, QColor::fromRgbF(0, 0, 0, 0.18f), QPointF(0, 12));
    p.drawImage(shadow.topLeft, shadow.image);
    p.fillPath(window, Qt::white);

    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        p.setBrush(lightColors[i]);
        p.drawEllipse(l.lights[i]);
    }
    int leftMiddle = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    p.setPen(dark);
    p.setFont(qt::font(Theme::Typography::title));
    p.drawText(l.title, leftMiddle, titleText());

    QPainterPath field;
    field.addRoundedRect(l.field, 7, 7);
    p.fillPath(field, Qt::white);
    Outline outline = fieldOutline(m_card.query());
    p.strokePath(field, QPen(outline.color, outline.width));
    // The magnifying glass: a ring and its handle.
    QPen glass(placeholderGrey, 1.4, Qt::SolidLine, Qt::RoundCap);
    p.setPen(glass);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(l.glass.x(), l.glass.y(), 8, 8));
    p.drawLine(QPointF(l.glass.x() + 7, l.glass.y() + 7), l.glass.bottomRight());
    auto [text, color] = fieldText(m_card.query());
    p.setPen(color);
    p.setFont(qt::font(Theme::Typography::body));
    p.drawText(l.fieldText, leftMiddle,
               QFontMetricsF(p.font()).elidedText(text, Qt::ElideRight, l.fieldText.width()));

    QPainterPath button;
    button.addRoundedRect(l.button, 7, 7);
    p.fillPath(button, buttonFill);
    p.strokePath(button, QPen(QColor::fromRgbF(0, 0, 0, 0.12f), 0.5));
    p.setPen(dark);
    p.setFont(qt::font(Theme::Typography::headline));
    p.drawText(l.button, Qt::AlignCenter | Qt::TextSingleLine, buttonText());

    p.setPen(resultColor);
    p.setFont(qt::font(Theme::Typography::mono));
    p.drawText(l.result, leftMiddle, m_card.result());
}

}  // namespace taluvar
