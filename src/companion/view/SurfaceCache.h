#pragma once

#include <QImage>
#include <QMarginsF>
#include <QPainterPath>
#include <QPointF>
#include <list>

#include "companion/view/FloatingSurface.h"

class QPainter;

namespace taluvar {

// One floating surface's shadows, fill and border, drawn once into an image
// and then only copied while its shape and look stay the same, so a pill or
// bubble that moves with the figure is not filled and blurred again. The last
// few shapes are kept: a bubble grows through the same few heights each time.
class SurfaceCache {
  public:
    // How far the shadows reach past the surface: the wide blur, 6 points lower.
    static constexpr QMarginsF shadowReach{13, 7, 13, 19};

    void paint(QPainter& painter, const QPainterPath& shape, Material material, const ViewContext& context);

  private:
    struct Key {
        QPainterPath shape;  // at the origin
        FloatingSurface::Look look;
        bool composited = true;
        double scale = 1;
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        Key key;
        QImage image;
        QPointF offset;  // from the shape's top-left corner to the image's
    };
    static constexpr size_t capacity = 8;
    std::list<Entry> m_entries;  // the most recently used first
};

}  // namespace taluvar
