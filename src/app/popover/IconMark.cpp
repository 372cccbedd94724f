#include "app/popover/IconMark.h"

#include <QPainter>

#include "app/kit/KitTheme.h"

namespace taluvar {

IconMark::IconMark(Symbol icon, double fontSize, FontWeight weight, ColorToken color, QSize frame,
                   KitContext context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_icon(icon),
      m_fontSize(fontSize),
      m_weight(weight),
      m_color(std::move(color)) {
    setFixedSize(frame);
}

void IconMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    kit::drawSymbol(painter, m_icon, QRectF(rect()).center(), m_fontSize, m_weight,
                    kit::qcolor(m_color, m_context));
}

}  // namespace taluvar
