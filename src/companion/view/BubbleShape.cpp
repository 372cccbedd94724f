#include "companion/view/BubbleShape.h"

#include <algorithm>
#include <optional>
#include <utility>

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
    // Merging the tail into the body is costly; a bubble keeps its size for many frames.
    thread_local std::optional<std::pair<std::pair<QSizeF, bool>, QPainterPath>> last;
    std::pair<QSizeF, bool> key{r.size(), tailOnLeft};
    if (!last || last->first != key) {
        QPainterPath p = path(QRectF(QPointF(0, 0), r.size()));
        p.setFillRule(Qt::WindingFill);
        last.emplace(key, p.simplified());
    }
    return last->second.translated(r.topLeft());
}

}  // namespace taluvar
