#include "app/kit/SecondaryButton.h"

#include <QPainter>

#include "app/kit/KitTheme.h"
#include "companion/model/Theme.h"

namespace taluvar {

SecondaryButton::SecondaryButton(const QString& title, KitContext context, QWidget* parent)
    : KitButton(title, Font{12.5, FontWeight::medium}, 12, 28, context, parent) {}

void SecondaryButton::paintEvent(QPaintEvent*) {
    const AppearanceSource& a = *m_context.appearance;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isDown() ? 0.7 : isEnabled() ? 1 : 0.45);
    // The hairline is stroked on the edge; keep all of it inside the frame.
    QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    QPainterPath shape = kit::roundedRect(box, Theme::Radius::button);
    painter.fillPath(shape, kit::qcolor(Theme::Palette::surface(a)));
    painter.setPen(QPen(kit::qcolor(Theme::Palette::hairlineStrong(a)), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    drawTitle(painter, rect(), kit::qcolor(Theme::Palette::ink(a)));
    drawFocusRing(painter,
                  kit::roundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), Theme::Radius::button - 1));
}

}  // namespace taluvar
