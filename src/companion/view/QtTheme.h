#pragma once

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPointF>
#include <QRectF>

#include "companion/model/Color.h"
#include "companion/model/Font.h"
#include "companion/model/LinearGradient.h"
#include "core/wire/Geometry.h"

// The edge between the theme's plain values and Qt's drawing types.
namespace taluvar::qt {

[[nodiscard]] QColor color(const Color& c);
// The theme's sizes are points, one point a device-independent pixel; the
// family is the application font's (the monospaced design takes the
// system's fixed-width family).
[[nodiscard]] QFont font(const Font& f);
// The gradient laid over `bounds`, its unit points scaled to the rectangle.
[[nodiscard]] QLinearGradient gradient(const LinearGradient& g, const QRectF& bounds);

[[nodiscard]] inline QPointF point(Point p) {
    return {p.x, p.y};
}
[[nodiscard]] inline QRectF rect(const Rect& r) {
    return {r.minX(), r.minY(), r.width(), r.height()};
}
[[nodiscard]] inline Rect rect(const QRectF& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

}  // namespace taluvar::qt
