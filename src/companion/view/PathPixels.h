#pragma once

#include <QPainterPath>
#include <QRegion>

namespace taluvar {

// The pixels whose centres a path covers (its aliased fill), as a region: the
// window's shape without a compositor, worked out every frame the figure moves.
struct PathPixels {
    [[nodiscard]] static QRegion of(const QPainterPath& path);
};

}  // namespace taluvar
