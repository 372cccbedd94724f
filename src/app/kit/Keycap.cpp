#include "app/kit/Keycap.h"

#include <QPainter>
#include <cmath>

#include "app/kit/KitTheme.h"
#include "companion/model/Theme.h"

namespace taluvar {

Keycap::Keycap(const QString& text, bool lit, KitContext context, QWidget* parent)
    : QWidget(parent), m_context(context), m_text(text), m_lit(lit) {
    setFont(kit::qfont(Theme::Typography::mono));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void Keycap::setText(const QString& text) {
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void Keycap::setLit(bool lit) {
    if (lit == m_lit) return;
    m_lit = lit;
    update();
}

QSize Keycap::sizeHint() const {
    double width = fontMetrics().horizontalAdvance(m_text) + 2 * sideInset;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(height)};
}

void Keycap::paintEvent(QPaintEvent*) {
    const AppearanceSource& a = *m_context.appearance;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border is stroked on the shape's edge; keep its outer half inside.
    QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath shape = kit::roundedRect(box, cornerRadius);
    painter.fillPath(shape, kit::qcolor(Theme::Palette::surface(a)));
    painter.setFont(font());
    painter.setPen(kit::qcolor(Theme::Palette::ink2(a)));
    painter.drawText(QRectF(rect()).adjusted(sideInset, 0, -sideInset, 0), Qt::AlignCenter, m_text);
    QPen border = m_lit ? QPen(kit::qcolor(Theme::Palette::canopy(a)), 1.5)
                        : QPen(kit::qcolor(Theme::Palette::hairlineStrong(a)), 0.5);
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

}  // namespace taluvar
