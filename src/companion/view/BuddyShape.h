#pragma once

#include <QPainterPath>
#include <QRectF>

namespace taluvar {

// The buddy's outline: a square body from 6.5 to 25.5 on a 28-point grid with
// three corners rounded and the top-left one drawn out into the pointer tip at
// (3, 3). Scales by the rectangle's width alone, anchored at its top-left.
struct BuddyShape {
    [[nodiscard]] static QPainterPath path(const QRectF& rect);
};

}  // namespace taluvar
