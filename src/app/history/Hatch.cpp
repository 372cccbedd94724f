#include "app/history/Hatch.h"

#include "app/kit/KitTheme.h"
#include "companion/model/Theme.h"

namespace taluvar {

Hatch::Hatch(KitContext context, QWidget* parent) : QWidget(parent), m_context(context) {}

void Hatch::paint(QPainter& painter, const QRectF& rect, const KitContext& context) {
    Color hold = Theme::Palette::hold(*context.appearance);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.fillRect(rect, kit::qcolor(hold.opacity(0.25)));
    painter.setPen(QPen(kit::qcolor(hold), stripeWidth, Qt::SolidLine, Qt::FlatCap));
    double w = rect.width(), h = rect.height();
    for (double x = -h; x < w; x += stripeGap)
        painter.drawLine(QPointF(rect.left() + x, rect.top() + h), QPointF(rect.left() + x + h, rect.top()));
    painter.restore();
}

void Hatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), m_context);
}

}  // namespace taluvar
