#include "app/onboarding/SymbolMark.h"

#include <QPainter>
#include <QTimerEvent>
#include <cmath>

#include "app/kit/KitTheme.h"
#include "companion/model/Theme.h"

namespace taluvar {

SymbolMark::SymbolMark(Symbol symbol, double fontSize, ColorToken color, KitContext context, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_fontSize(fontSize), m_color(std::move(color)), m_context(context) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolMark::setSymbol(Symbol symbol) {
    if (symbol == m_symbol) return;
    m_symbol = symbol;
    updateGeometry();
    update();
}

void SymbolMark::setColor(ColorToken color) {
    m_color = std::move(color);
    update();
}

QColor SymbolMark::color() const {
    return kit::qcolor(m_color, m_context);
}

QSize SymbolMark::sizeHint() const {
    QSizeF size = kit::symbolSize(m_symbol, m_fontSize);
    return {static_cast<int>(std::ceil(size.width())) + 1, static_cast<int>(std::ceil(size.height())) + 1};
}

void SymbolMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    kit::drawSymbol(painter, m_symbol, QRectF(rect()).center(), m_fontSize, FontWeight::regular, color());
}

namespace {
constexpr int spokes = 8;
constexpr int stepMs = 90;
}  // namespace

MiniSpinner::MiniSpinner(KitContext context, QWidget* parent) : QWidget(parent), m_context(context) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(kit::text("In progress"));
}

void MiniSpinner::showEvent(QShowEvent* event) {
    if (m_timer == 0) m_timer = startTimer(stepMs);
    QWidget::showEvent(event);
}

void MiniSpinner::hideEvent(QHideEvent* event) {
    if (m_timer != 0) killTimer(m_timer);
    m_timer = 0;
    QWidget::hideEvent(event);
}

void MiniSpinner::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timer) return QWidget::timerEvent(event);
    m_phase = (m_phase + 1) % spokes;
    update();
}

void MiniSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = kit::qcolor(Theme::Palette::ink2(*m_context.appearance));
    const QPointF centre = QRectF(rect()).center();
    const double outer = std::min(width(), height()) / 2.0;
    for (int i = 0; i < spokes; ++i) {
        // The spoke at the phase is darkest; the ones behind it fade.
        int age = (m_phase - i + spokes) % spokes;
        QColor c = ink;
        c.setAlphaF(static_cast<float>(ink.alphaF() * (1.0 - age * 0.1)));
        double angle = 2 * M_PI * i / spokes;
        QPointF dir(std::sin(angle), -std::cos(angle));
        painter.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre + dir * outer * 0.45, centre + dir * (outer - 1));
    }
}

}  // namespace taluvar
