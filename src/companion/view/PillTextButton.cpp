#include "companion/view/PillTextButton.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "companion/model/Theme.h"
#include "companion/view/QtTheme.h"

namespace taluvar {

QSizeF PillTextButton::size(const QString& label) {
    QFontMetricsF metrics(qt::font(Theme::Typography::label));
    return {std::ceil(metrics.horizontalAdvance(label)) + 2 * padding, height};
}

QColor PillTextButton::background(bool filled, bool pressed, const QColor& ink) {
    if (!filled) return Qt::transparent;
    QColor c = ink;
    c.setAlphaF(ink.alphaF() * (pressed ? 0.14f : 0.07f));
    return c;
}

void PillTextButton::paint(QPainter& painter, const QRectF& rect, const QString& label, bool pressed,
                           const QColor& ink) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = background(filled, pressed, ink);
    if (fill.alpha() > 0) {
        QPainterPath capsule;
        capsule.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
        painter.fillPath(capsule, fill);
    }
    painter.setFont(qt::font(Theme::Typography::label));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, label);
    painter.restore();
}

}  // namespace taluvar
