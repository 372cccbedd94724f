#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>

class QPainter;

namespace taluvar {

// Glows and soft shadows: the alpha of a shape blurred (three box passes,
// close to a Gaussian) and tinted.
class SoftShadow {
  public:
    // Blurs the alpha of `image` in place with a Gaussian-like kernel whose
    // radius is `radiusPx` (two standard deviations); colour channels follow
    // the alpha, so the result is one colour at varying coverage.
    static void blur(QImage& image, double radiusPx, const QColor& tint);

    // The shadow of a filled path as an image, and where its top-left corner goes.
    struct Image {
        QImage image;
        QPointF topLeft;
    };
    [[nodiscard]] static Image ofPath(const QPainterPath& path, double radius, const QColor& color,
                                      QPointF offset, double deviceScale = 1);
};

}  // namespace taluvar
