#include "app/popover/PopoverIcons.h"

#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmap>
#include <cmath>
#include <numbers>

#include "app/kit/Symbol.h"

namespace taluvar::popover {

namespace {

double lineWidth(double fontSize, FontWeight weight) {
    switch (weight) {
        case FontWeight::semibold:
            return fontSize * 0.13;
        case FontWeight::medium:
            return fontSize * 0.1;
        case FontWeight::regular:
            break;
    }
    return fontSize * 0.085;
}

QPainterPath stroked(const QPainterPath& path, double width) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

// An exclamation mark standing in `box`: a bar and a dot.
QPainterPath exclamation(const QRectF& box, double width) {
    QPainterPath bar;
    bar.moveTo(box.center().x(), box.top());
    bar.lineTo(box.center().x(), box.top() + box.height() * 0.58);
    QPainterPath mark = stroked(bar, width);
    double r = width * 0.62;
    mark.addEllipse(QPointF(box.center().x(), box.bottom() - r), r, r);
    return mark;
}

QPainterPath gear(QPointF c, double s) {
    // Eight teeth around a ring with a hole.
    const double outer = s * 0.5, inner = s * 0.37, hole = s * 0.15;
    const int teeth = 8;
    QPainterPath path;
    for (int i = 0; i < teeth * 4; ++i) {
        double angle = (i - 0.5) * std::numbers::pi * 2 / (teeth * 4);
        double r = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
        QPointF p(c.x() + r * std::cos(angle), c.y() + r * std::sin(angle));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    QPainterPath centre;
    centre.addEllipse(c, hole, hole);
    return path.subtracted(centre);
}

QPainterPath triangle(QPointF c, double s, double width) {
    double w = s * 1.05, h = s * 0.92;
    QPainterPath outline;
    outline.moveTo(c.x(), c.y() - h / 2);
    outline.lineTo(c.x() + w / 2, c.y() + h / 2);
    outline.lineTo(c.x() - w / 2, c.y() + h / 2);
    outline.closeSubpath();
    // Rounded corners: the outline grown by a round stroke.
    QPainterPath body = outline.united(stroked(outline, s * 0.14));
    QRectF markBox(c.x() - s * 0.1, c.y() - h * 0.16, s * 0.2, h * 0.56);
    return body.subtracted(exclamation(markBox, width));
}

QPainterPath circleWith(const QPainterPath& cutout, QPointF c, double s) {
    QPainterPath disc;
    disc.addEllipse(c, s / 2, s / 2);
    return disc.subtracted(cutout);
}

QPainterPath mic(QPointF c, double s, double width) {
    QPainterPath path;
    // The capsule.
    double bw = s * 0.4, bh = s * 0.62;
    QRectF body(c.x() - bw / 2, c.y() - s * 0.5, bw, bh);
    path.addRoundedRect(body, bw / 2, bw / 2);
    // The cradle, the stem and the foot.
    QPainterPath cradle;
    double cw = s * 0.66;
    QRectF arc(c.x() - cw / 2, c.y() - s * 0.36, cw, s * 0.66);
    cradle.arcMoveTo(arc, 180);
    cradle.arcTo(arc, 180, 180);
    cradle.moveTo(c.x(), arc.bottom());
    cradle.lineTo(c.x(), c.y() + s * 0.46);
    cradle.moveTo(c.x() - s * 0.2, c.y() + s * 0.46);
    cradle.lineTo(c.x() + s * 0.2, c.y() + s * 0.46);
    return path.united(stroked(cradle, width));
}

QPainterPath upArrow(QPointF c, double s, double width) {
    QPainterPath arrow;
    arrow.moveTo(c.x(), c.y() + s * 0.24);
    arrow.lineTo(c.x(), c.y() - s * 0.24);
    arrow.moveTo(c.x() - s * 0.2, c.y() - s * 0.04);
    arrow.lineTo(c.x(), c.y() - s * 0.24);
    arrow.lineTo(c.x() + s * 0.2, c.y() - s * 0.04);
    return stroked(arrow, width);
}

QPainterPath waveform(QPointF c, double s, double width) {
    // Seven bars, tallest in the middle.
    static constexpr double heights[] = {0.3, 0.6, 0.9, 1.0, 0.75, 0.5, 0.3};
    const double pitch = s * 0.16;
    QPainterPath bars;
    for (int i = 0; i < 7; ++i) {
        double x = c.x() + (i - 3) * pitch;
        double h = s * heights[i] * 0.9;
        bars.moveTo(x, c.y() - h / 2);
        bars.lineTo(x, c.y() + h / 2);
    }
    return stroked(bars, width);
}

}  // namespace

void drawIcon(QPainter& painter, PopoverIcon icon, QPointF center, double fontSize, FontWeight weight,
              const QColor& color) {
    const double s = fontSize;
    const double width = std::max(0.9, lineWidth(s, weight));
    QPainterPath shape;
    switch (icon) {
        case PopoverIcon::gear:
            shape = gear(center, s * 1.1);
            break;
        case PopoverIcon::warningTriangle:
            shape = triangle(center, s, std::max(1.2, s * 0.14));
            break;
        case PopoverIcon::errorCircle:
            shape =
                circleWith(exclamation(QRectF(center.x() - s * 0.1, center.y() - s * 0.3, s * 0.2, s * 0.6),
                                       std::max(1.2, s * 0.14)),
                           center, s);
            break;
        case PopoverIcon::mic:
            shape = mic(center, s, width);
            break;
        case PopoverIcon::sendArrow:
            shape = circleWith(upArrow(center, s, std::max(1.2, s * 0.11)), center, s);
            break;
        case PopoverIcon::waveform:
            shape = waveform(center, s, width);
            break;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, color);
    painter.restore();
}

QIcon trashIcon(const QColor& color) {
    constexpr double side = 14;
    QIcon result;
    for (int scale : {1, 2}) {
        QPixmap pixmap(static_cast<int>(side * scale), static_cast<int>(side * scale));
        pixmap.fill(Qt::transparent);
        pixmap.setDevicePixelRatio(scale);
        QPainter painter(&pixmap);
        kit::drawSymbol(painter, Symbol::trash, QPointF(side / 2, side / 2), side, FontWeight::medium, color);
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

}  // namespace taluvar::popover
