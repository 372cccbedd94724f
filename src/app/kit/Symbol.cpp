#include "app/kit/Symbol.h"

#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>
#include <QPixmap>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace taluvar::kit {

namespace {

// The pen of the line art.
double lineWidth(double fontSize, FontWeight weight) {
    switch (weight) {
        case FontWeight::semibold:
            return fontSize * 0.15;
        case FontWeight::medium:
            return fontSize * 0.11;
        case FontWeight::regular:
            break;
    }
    return fontSize * 0.09;
}

// The strokes the filled shapes are made of.
double shapeLineWidth(double fontSize, FontWeight weight) {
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

QPainterPath gearPath(QPointF c, double s) {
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

QPainterPath trianglePath(QPointF c, double s, double width) {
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

QPainterPath micPath(QPointF c, double s, double width) {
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

QPainterPath upArrowPath(QPointF c, double s, double width) {
    QPainterPath arrow;
    arrow.moveTo(c.x(), c.y() + s * 0.24);
    arrow.lineTo(c.x(), c.y() - s * 0.24);
    arrow.moveTo(c.x() - s * 0.2, c.y() - s * 0.04);
    arrow.lineTo(c.x(), c.y() - s * 0.24);
    arrow.lineTo(c.x() + s * 0.2, c.y() - s * 0.04);
    return stroked(arrow, width);
}

QPainterPath waveformPath(QPointF c, double s, double width) {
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

void drawLineArt(QPainter& painter, Symbol symbol, QPointF center, double fontSize, FontWeight weight,
                 const QColor& color) {
    QSizeF size = symbolSize(symbol, fontSize);
    QRectF box(center.x() - size.width() / 2, center.y() - size.height() / 2, size.width(), size.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, std::max(0.8, lineWidth(fontSize, weight)), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    auto at = [&box](double x, double y) {
        return QPointF(box.left() + x * box.width(), box.top() + y * box.height());
    };
    QPainterPath path;
    switch (symbol) {
        case Symbol::checkmark:
            path.moveTo(at(0.05, 0.55));
            path.lineTo(at(0.38, 0.9));
            path.lineTo(at(0.95, 0.1));
            break;
        case Symbol::xmark:
            path.moveTo(at(0, 0));
            path.lineTo(at(1, 1));
            path.moveTo(at(1, 0));
            path.lineTo(at(0, 1));
            break;
        case Symbol::trash:
            // Lid with its handle, then the can and two ribs.
            path.moveTo(at(0, 0.2));
            path.lineTo(at(1, 0.2));
            path.moveTo(at(0.35, 0.2));
            path.lineTo(at(0.35, 0.04));
            path.lineTo(at(0.65, 0.04));
            path.lineTo(at(0.65, 0.2));
            path.moveTo(at(0.12, 0.2));
            path.lineTo(at(0.2, 1));
            path.lineTo(at(0.8, 1));
            path.lineTo(at(0.88, 0.2));
            path.moveTo(at(0.4, 0.38));
            path.lineTo(at(0.42, 0.82));
            path.moveTo(at(0.6, 0.38));
            path.lineTo(at(0.58, 0.82));
            break;
        case Symbol::checkmarkCircleFill: {
            QPainterPath disc;
            disc.addEllipse(box);
            painter.fillPath(disc, color);
            painter.setPen(QPen(Qt::white, pen.widthF() * 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            path.moveTo(at(0.28, 0.52));
            path.lineTo(at(0.44, 0.68));
            path.lineTo(at(0.72, 0.34));
            break;
        }
        case Symbol::exclamationTriangleFill: {
            QPainterPath triangle;
            triangle.moveTo(at(0.5, 0.04));
            triangle.lineTo(at(0.98, 0.94));
            triangle.lineTo(at(0.02, 0.94));
            triangle.closeSubpath();
            painter.setPen(QPen(color, pen.widthF(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(color);
            painter.drawPath(triangle);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Qt::white, pen.widthF() * 1.3, Qt::SolidLine, Qt::RoundCap));
            path.moveTo(at(0.5, 0.36));
            path.lineTo(at(0.5, 0.62));
            path.moveTo(at(0.5, 0.78));
            path.lineTo(at(0.5, 0.781));
            break;
        }
        case Symbol::eye:
        case Symbol::eyeSlash: {
            // The eye's almond and pupil, in the upper part of a slashed box.
            double top = symbol == Symbol::eye ? 0 : 0.1;
            double bottom = symbol == Symbol::eye ? 1 : 0.9;
            double mid = (top + bottom) / 2;
            path.moveTo(at(0.02, mid));
            path.quadTo(at(0.5, top - (bottom - top) * 0.45), at(0.98, mid));
            path.quadTo(at(0.5, bottom + (bottom - top) * 0.45), at(0.02, mid));
            double r = box.height() * (bottom - top) * 0.22;
            QPointF pupil = at(0.5, mid);
            path.addEllipse(pupil, r, r);
            if (symbol == Symbol::eyeSlash) {
                path.moveTo(at(0.12, 0));
                path.lineTo(at(0.88, 1));
            }
            break;
        }
        case Symbol::globe: {
            // The outline, two meridians and the equator with two parallels.
            path.addEllipse(box);
            path.addEllipse(QRectF(at(0.28, 0), at(0.72, 1)));
            path.moveTo(at(0.5, 0));
            path.lineTo(at(0.5, 1));
            path.moveTo(at(0, 0.5));
            path.lineTo(at(1, 0.5));
            path.moveTo(at(0.11, 0.25));
            path.lineTo(at(0.89, 0.25));
            path.moveTo(at(0.11, 0.75));
            path.lineTo(at(0.89, 0.75));
            break;
        }
        default:
            break;
    }
    painter.drawPath(path);
    painter.restore();
}

void fillShape(QPainter& painter, Symbol symbol, QPointF center, double fontSize, FontWeight weight,
               const QColor& color) {
    const double s = fontSize;
    const double width = std::max(0.9, shapeLineWidth(s, weight));
    QPainterPath shape;
    switch (symbol) {
        case Symbol::gear:
            shape = gearPath(center, s * 1.1);
            break;
        case Symbol::warningTriangle:
            shape = trianglePath(center, s, std::max(1.2, s * 0.14));
            break;
        case Symbol::errorCircle:
            shape =
                circleWith(exclamation(QRectF(center.x() - s * 0.1, center.y() - s * 0.3, s * 0.2, s * 0.6),
                                       std::max(1.2, s * 0.14)),
                           center, s);
            break;
        case Symbol::mic:
            shape = micPath(center, s, width);
            break;
        case Symbol::sendArrow:
            shape = circleWith(upArrowPath(center, s, std::max(1.2, s * 0.11)), center, s);
            break;
        case Symbol::waveform:
            shape = waveformPath(center, s, width);
            break;
        default:
            break;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, color);
    painter.restore();
}

void drawFormMark(QPainter& painter, Symbol symbol, QPointF center, double side, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = side;
    const QPointF c = center;
    auto at = [&](double x, double y) { return QPointF(c.x() + x * s, c.y() + y * s); };
    QPen line(color, std::max(1.2, s * 0.1), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(line);
    painter.setBrush(Qt::NoBrush);

    switch (symbol) {
        case Symbol::formCheckmarkCircleFill:
        case Symbol::formExclamationTriangleFill: {
            const bool check = symbol == Symbol::formCheckmarkCircleFill;
            QPainterPath shape;
            if (check) {
                shape.addEllipse(c, s * 0.46, s * 0.46);
            } else {
                shape.moveTo(at(0, -0.44));
                shape.lineTo(at(0.48, 0.4));
                shape.lineTo(at(-0.48, 0.4));
                shape.closeSubpath();
            }
            painter.setPen(QPen(color, s * 0.06, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(color);
            painter.drawPath(shape);
            QPen mark(Qt::white, s * 0.11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter.setPen(mark);
            painter.setBrush(Qt::NoBrush);
            if (check) {
                QPainterPath tick;
                tick.moveTo(at(-0.2, 0.0));
                tick.lineTo(at(-0.05, 0.15));
                tick.lineTo(at(0.22, -0.14));
                painter.drawPath(tick);
            } else {
                painter.drawLine(at(0, -0.14), at(0, 0.1));
                painter.drawPoint(at(0, 0.26));
            }
            break;
        }
        case Symbol::circle:
            painter.setPen(QPen(color, std::max(1.0, s * 0.08)));
            painter.drawEllipse(c, s * 0.42, s * 0.42);
            break;
        case Symbol::formEye:
        case Symbol::formEyeSlash: {
            QPainterPath lid;
            lid.moveTo(at(-0.46, 0));
            lid.quadTo(at(0, -0.5), at(0.46, 0));
            lid.quadTo(at(0, 0.5), at(-0.46, 0));
            painter.setPen(QPen(color, s * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPath(lid);
            painter.setBrush(color);
            painter.drawEllipse(c, s * 0.12, s * 0.12);
            if (symbol == Symbol::formEyeSlash) painter.drawLine(at(-0.4, -0.38), at(0.4, 0.38));
            break;
        }
        case Symbol::gearshapeFill: {
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            QPainterPath gear;
            for (int i = 0; i < 8; ++i) {
                QPainterPath tooth;
                tooth.addRoundedRect(QRectF(-s * 0.09, -s * 0.46, s * 0.18, s * 0.3), s * 0.03, s * 0.03);
                QTransform t;
                t.translate(c.x(), c.y());
                t.rotate(45.0 * i);
                gear.addPath(t.map(tooth));
            }
            gear.addEllipse(c, s * 0.32, s * 0.32);
            gear.setFillRule(Qt::WindingFill);
            QPainterPath hole;
            hole.addEllipse(c, s * 0.12, s * 0.12);
            painter.drawPath(gear.simplified().subtracted(hole));
            break;
        }
        case Symbol::micFill:
            painter.setBrush(color);
            painter.setPen(Qt::NoPen);
            painter.drawRoundedRect(QRectF(at(-0.14, -0.46), at(0.14, 0.1)), s * 0.14, s * 0.14);
            painter.setPen(QPen(color, s * 0.08, Qt::SolidLine, Qt::RoundCap));
            painter.setBrush(Qt::NoBrush);
            painter.drawArc(QRectF(at(-0.28, -0.3), at(0.28, 0.24)), 180 * 16, 180 * 16);
            painter.drawLine(at(0, 0.24), at(0, 0.42));
            break;
        case Symbol::cpu:
            painter.setPen(QPen(color, s * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawRoundedRect(QRectF(at(-0.3, -0.3), at(0.3, 0.3)), s * 0.06, s * 0.06);
            painter.setBrush(color);
            painter.drawRect(QRectF(at(-0.12, -0.12), at(0.12, 0.12)));
            for (double p : {-0.15, 0.15}) {
                painter.drawLine(at(p, -0.3), at(p, -0.44));
                painter.drawLine(at(p, 0.3), at(p, 0.44));
                painter.drawLine(at(-0.3, p), at(-0.44, p));
                painter.drawLine(at(0.3, p), at(0.44, p));
            }
            break;
        case Symbol::shieldFill: {
            QPainterPath shield;
            shield.moveTo(at(0, -0.46));
            shield.lineTo(at(0.38, -0.32));
            shield.quadTo(at(0.38, 0.28), at(0, 0.46));
            shield.quadTo(at(-0.38, 0.28), at(-0.38, -0.32));
            shield.closeSubpath();
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawPath(shield);
            break;
        }
        case Symbol::command: {
            painter.setPen(QPen(color, s * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const double r = 0.13;
            for (int sx : {-1, 1}) {
                for (int sy : {-1, 1}) {
                    painter.drawEllipse(at(sx * (0.16 + r), sy * (0.16 + r)), s * r, s * r);
                }
            }
            painter.drawRect(QRectF(at(-0.16, -0.16), at(0.16, 0.16)));
            break;
        }
        case Symbol::lockFill:
            painter.setPen(QPen(color, s * 0.09, Qt::SolidLine, Qt::RoundCap));
            painter.drawArc(QRectF(at(-0.2, -0.44), at(0.2, 0.0)), 0, 180 * 16);
            painter.drawLine(at(-0.2, -0.24), at(-0.2, -0.04));
            painter.drawLine(at(0.2, -0.24), at(0.2, -0.04));
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawRoundedRect(QRectF(at(-0.32, -0.06), at(0.32, 0.44)), s * 0.07, s * 0.07);
            break;
        case Symbol::info:
            painter.setPen(QPen(color, s * 0.12, Qt::SolidLine, Qt::RoundCap));
            painter.drawPoint(at(0, -0.3));
            painter.drawLine(at(0, -0.08), at(0, 0.36));
            painter.drawLine(at(-0.1, -0.08), at(0, -0.08));
            painter.drawLine(at(-0.12, 0.36), at(0.12, 0.36));
            break;
        default:
            break;
    }
    painter.restore();
}

}  // namespace

QSizeF symbolSize(Symbol symbol, double fontSize) {
    switch (symbol) {
        case Symbol::checkmark:
            return {fontSize * 0.95, fontSize * 0.85};
        case Symbol::xmark:
            return {fontSize * 0.75, fontSize * 0.75};
        case Symbol::trash:
            return {fontSize * 0.85, fontSize * 0.95};
        case Symbol::checkmarkCircleFill:
        case Symbol::globe:
            return {fontSize, fontSize};
        case Symbol::exclamationTriangleFill:
            return {fontSize * 1.1, fontSize};
        case Symbol::eye:
            return {fontSize * 1.25, fontSize * 0.8};
        case Symbol::eyeSlash:
            return {fontSize * 1.25, fontSize};
        case Symbol::gear:
            return {fontSize * 1.1, fontSize * 1.1};
        default:
            break;
    }
    return {fontSize, fontSize};
}

void drawSymbol(QPainter& painter, Symbol symbol, QPointF center, double fontSize, FontWeight weight,
                const QColor& color) {
    switch (symbol) {
        case Symbol::checkmark:
        case Symbol::xmark:
        case Symbol::trash:
        case Symbol::checkmarkCircleFill:
        case Symbol::exclamationTriangleFill:
        case Symbol::eye:
        case Symbol::eyeSlash:
        case Symbol::globe:
            drawLineArt(painter, symbol, center, fontSize, weight, color);
            return;
        case Symbol::gear:
        case Symbol::warningTriangle:
        case Symbol::errorCircle:
        case Symbol::mic:
        case Symbol::sendArrow:
        case Symbol::waveform:
            fillShape(painter, symbol, center, fontSize, weight, color);
            return;
        case Symbol::formCheckmarkCircleFill:
        case Symbol::formExclamationTriangleFill:
        case Symbol::formEye:
        case Symbol::formEyeSlash:
        case Symbol::circle:
        case Symbol::gearshapeFill:
        case Symbol::micFill:
        case Symbol::cpu:
        case Symbol::shieldFill:
        case Symbol::command:
        case Symbol::lockFill:
        case Symbol::info:
            drawFormMark(painter, symbol, center, fontSize, color);
            return;
    }
}

QIcon symbolIcon(Symbol symbol, double side, const QColor& color) {
    QIcon icon;
    for (int scale : {1, 2}) {
        int pixels = static_cast<int>(std::ceil(side * scale));
        QPixmap pixmap(pixels, pixels);
        pixmap.fill(Qt::transparent);
        pixmap.setDevicePixelRatio(scale);
        QPainter painter(&pixmap);
        drawSymbol(painter, symbol, QPointF(side / 2, side / 2), side, FontWeight::medium, color);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace taluvar::kit
