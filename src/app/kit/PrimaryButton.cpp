#include "app/kit/PrimaryButton.h"

#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QPainter>

#include "app/kit/KitTheme.h"
#include "companion/model/Theme.h"

namespace taluvar {

PrimaryButton::PrimaryButton(const QString& title, KitContext context, QWidget* parent)
    : KitButton(title, Font{12.5, FontWeight::semibold}, 12, 28, context, parent) {
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    setGraphicsEffect(shadow);
}

void PrimaryButton::paintEvent(QPaintEvent*) {
    const AppearanceSource& a = *m_context.appearance;
    if (auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect()))
        shadow->setColor(kit::qcolor(Theme::Palette::canopy(a).opacity(0.35)));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.45);
    QRectF box = rect();
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, kit::qcolor(Theme::Palette::canopyHi(a)));
    fill.setColorAt(1, kit::qcolor(isDown() ? Theme::Palette::canopyDeep(a) : Theme::Palette::canopy(a)));
    QPainterPath shape = kit::roundedRect(box, Theme::Radius::button);
    painter.fillPath(shape, fill);
    drawTitle(painter, box, Qt::white);
    drawFocusRing(painter, kit::roundedRect(box.adjusted(1, 1, -1, -1), Theme::Radius::button - 1));
}

}  // namespace taluvar
