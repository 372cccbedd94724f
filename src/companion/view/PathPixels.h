#pragma once

#include <QPainterPath>
#include <QRegion>
#include <vector>

namespace taluvar {

// The pixels whose centres a path covers (its aliased fill), as a region: the
// window's shape without a compositor, worked out every frame the figure moves.
struct PathPixels {
    [[nodiscard]] static QRegion of(const QPainterPath& path);
    // Those of any of the paths, each filled on its own.
    [[nodiscard]] static QRegion of(const std::vector<QPainterPath>& paths);
};

}  // namespace taluvar
