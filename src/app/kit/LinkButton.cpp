#include "app/kit/LinkButton.h"

#include <QPainter>

#include "app/kit/KitTheme.h"
#include "companion/model/Theme.h"

namespace taluvar {

LinkButton::LinkButton(const QString& title, ColorToken color, KitContext context, QWidget* parent)
    : KitButton(title, Theme::Typography::callout, 0, 0, context, parent), m_color(std::move(color)) {
    setCursor(Qt::PointingHandCursor);
}

void LinkButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isDown() ? 0.6 : isEnabled() ? 1 : 0.45);
    drawTitle(painter, rect(), kit::qcolor(m_color, m_context));
    drawFocusRing(painter, kit::roundedRect(rect(), 3));
}

}  // namespace taluvar
