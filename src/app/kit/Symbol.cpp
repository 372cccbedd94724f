#include "app/kit/Symbol.h"

#include <QPainterPath>
#include <QPen>
#include <algorithm>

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
    }
    painter.drawPath(path);
    painter.restore();
}

}  // namespace taluvar::kit
