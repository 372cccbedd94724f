#include "app/kit/Symbol.h"

#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <algorithm>
#include <cmath>

namespace taluvar::kit {

namespace {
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
    }
    return {fontSize, fontSize};
}

void drawSymbol(QPainter& painter, Symbol symbol, QPointF center, double fontSize, FontWeight weight,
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
    }
    painter.drawPath(path);
    painter.restore();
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
