#include "app/kit/DropMark.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/kit/AppIcon.h"
#include "app/kit/KitTheme.h"
#include "companion/model/Theme.h"

namespace taluvar {

DropMark::DropMark(double size, KitContext context, QWidget* parent)
    : QWidget(parent), m_context(context), m_size(size) {
    setFixedSize(sizeHint());
}

QSize DropMark::sizeHint() const {
    int s = static_cast<int>(std::ceil(side()));
    return {s, s};
}

void DropMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QRectF box((width() - side()) / 2, (height() - side()) / 2, side(), side());
    QIcon icon = QGuiApplication::windowIcon();
    if (!icon.isNull()) {
        int pixels = static_cast<int>(std::ceil(side() * devicePixelRatioF()));
        QPixmap image = icon.pixmap(QSize(pixels, pixels));
        painter.drawPixmap(box, image, QRectF(image.rect()));
        return;
    }
    // Without an application icon: a drop in the accent gradient.
    const AppearanceSource& a = *m_context.appearance;
    QPainterPath drop = AppIcon::drop(box);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, kit::qcolor(Theme::Palette::canopyHi(a)));
    fill.setColorAt(0.5, kit::qcolor(Theme::Palette::canopy(a)));
    fill.setColorAt(1, kit::qcolor(Theme::Palette::canopyDeep(a)));
    painter.fillPath(drop, fill);
}

}  // namespace taluvar
