#include "companion/view/BubbleShape.h"

#include <algorithm>

#include "companion/model/Theme.h"

namespace taluvar {

QRectF BubbleShape::body(const QRectF& r, bool tailOnLeft) {
    return {tailOnLeft ? r.x() + tailLength : r.x(), r.y(), r.width() - tailLength, r.height()};
}

double BubbleShape::cornerRadius(const QRectF& body) {
    return std::min(body.height() / 2, Theme::Radius::bubble);
}

QPainterPath BubbleShape::path(const QRectF& r) const {
    QRectF b = body(r, tailOnLeft);
    double c = cornerRadius(b);
    QPainterPath p;
    p.addRoundedRect(b, c, c);
    double m = r.center().y();
    if (tailOnLeft) {
        p.moveTo(b.left() + 1, m - 5);
        p.quadTo(b.left() - 2, m - 1, r.left(), m);
        p.quadTo(b.left() - 2, m + 1, b.left() + 1, m + 5);
    } else {
        p.moveTo(b.right() - 1, m - 5);
        p.quadTo(b.right() + 2, m - 1, r.right(), m);
        p.quadTo(b.right() + 2, m + 1, b.right() - 1, m + 5);
    }
    return p;
}

QPainterPath BubbleShape::outline(const QRectF& r) const {
    QPainterPath p = path(r);
    p.setFillRule(Qt::WindingFill);
    return p.simplified();
}

}  // namespace taluvar
