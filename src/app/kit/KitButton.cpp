#include "app/kit/KitButton.h"

#include <QFocusEvent>
#include <QPainter>
#include <cmath>

#include "app/kit/KitTheme.h"
#include "companion/model/Theme.h"

namespace taluvar {

namespace {
constexpr double symbolGap = 5;
}

KitButton::KitButton(const QString& title, const Font& font, double sideInset, double height,
                     KitContext context, QWidget* parent)
    : QAbstractButton(parent), m_context(context), m_sideInset(sideInset), m_height(height) {
    setText(title);
    setFont(kit::qfont(font));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::ArrowCursor);
}

void KitButton::setSymbol(std::optional<Symbol> symbol) {
    m_symbol = symbol;
    updateGeometry();
    update();
}

double KitButton::symbolWidth() const {
    if (!m_symbol) return 0;
    return kit::symbolSize(*m_symbol, font().pointSizeF() * 96.0 / 72.0).width() + symbolGap;
}

QSize KitButton::sizeHint() const {
    QFontMetricsF metrics(font());
    double width = metrics.horizontalAdvance(text()) + symbolWidth() + 2 * m_sideInset;
    double height = m_height > 0 ? m_height : metrics.height();
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void KitButton::drawTitle(QPainter& painter, const QRectF& box, const QColor& color) const {
    QFontMetricsF metrics(font());
    double textWidth = metrics.horizontalAdvance(text());
    double total = textWidth + symbolWidth();
    double x = box.center().x() - total / 2;
    if (m_symbol) {
        double size = font().pointSizeF() * 96.0 / 72.0;
        QSizeF s = kit::symbolSize(*m_symbol, size);
        kit::drawSymbol(painter, *m_symbol, QPointF(x + s.width() / 2, box.center().y()), size,
                        FontWeight::medium, color);
        x += s.width() + symbolGap;
    }
    painter.setFont(font());
    painter.setPen(color);
    painter.drawText(QRectF(x, box.top(), textWidth + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
}

void KitButton::drawFocusRing(QPainter& painter, const QPainterPath& shape) const {
    if (!m_keyboardFocus || !hasFocus()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kit::qcolor(Theme::Palette::canopy(*m_context.appearance).opacity(0.5)), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

void KitButton::focusInEvent(QFocusEvent* event) {
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                      event->reason() == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

void KitButton::focusOutEvent(QFocusEvent* event) {
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

}  // namespace taluvar
