#include "app/popover/Hairline.h"

#include <QPainter>

#include "app/kit/KitTheme.h"
#include "companion/model/Theme.h"

namespace taluvar {

Hairline::Hairline(KitContext context, QWidget* parent) : QWidget(parent), m_context(context) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Hairline::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kit::qcolor(Theme::Palette::hairline(*m_context.appearance)));
}

}  // namespace taluvar
