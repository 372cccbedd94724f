#include "companion/view/BuddyShape.h"

namespace taluvar {

QPainterPath BuddyShape::path(const QRectF& r) {
    double u = r.width() / 28;
    auto p = [&](double a, double b) { return QPointF(r.x() + a * u, r.y() + b * u); };
    // A circle of radius 6.5 about a corner's centre, as a rectangle for arcTo.
    auto corner = [&](double cx, double cy) { return QRectF(p(cx - 6.5, cy - 6.5), p(cx + 6.5, cy + 6.5)); };
    QPainterPath path;
    path.moveTo(p(3, 3));
    path.quadTo(p(8, 6.5), p(14, 6.5));
    // Each arcTo first draws the straight run to where its arc begins. Qt's
    // angles turn counter-clockwise on screen, so the clockwise outline sweeps -90.
    path.arcTo(corner(19, 13), 90, -90);
    path.arcTo(corner(19, 19), 0, -90);
    path.arcTo(corner(13, 19), 270, -90);
    path.lineTo(p(6.5, 14));
    path.quadTo(p(6.5, 8), p(3, 3));
    path.closeSubpath();
    return path;
}

}  // namespace taluvar
