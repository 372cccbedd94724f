#include "app/kit/AppIcon.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

#include "app/kit/KitTheme.h"
#include "companion/model/FixedAppearance.h"
#include "companion/model/Theme.h"

namespace taluvar::AppIcon {

QPainterPath drop(const QRectF& box) {
    const double l = box.left(), t = box.top(), w = box.width(), h = box.height();
    QPainterPath path;
    path.moveTo(l + w * 0.5, t + h * 0.08);
    path.cubicTo(l + w * 0.62, t + h * 0.3, l + w * 0.84, t + h * 0.48, l + w * 0.84, t + h * 0.64);
    path.cubicTo(l + w * 0.84, t + h * 0.82, l + w * 0.69, t + h * 0.94, l + w * 0.5, t + h * 0.94);
    path.cubicTo(l + w * 0.31, t + h * 0.94, l + w * 0.16, t + h * 0.82, l + w * 0.16, t + h * 0.64);
    path.cubicTo(l + w * 0.16, t + h * 0.48, l + w * 0.38, t + h * 0.3, l + w * 0.5, t + h * 0.08);
    return path;
}

QIcon icon() {
    // The icon is the same whatever the desktop's accent: the default one.
    const FixedAppearance look;
    QIcon result;
    for (int side : sizes) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(0, 0, side, side);
        QLinearGradient fill(box.topLeft(), box.bottomRight());
        fill.setColorAt(0, kit::qcolor(Theme::Palette::canopyHi(look)));
        fill.setColorAt(0.5, kit::qcolor(Theme::Palette::canopy(look)));
        fill.setColorAt(1, kit::qcolor(Theme::Palette::canopyDeep(look)));
        p.fillPath(drop(box), fill);
        p.end();
        result.addPixmap(QPixmap::fromImage(image));
    }
    return result;
}

}  // namespace taluvar::AppIcon
