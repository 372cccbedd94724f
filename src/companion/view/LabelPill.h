#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "companion/model/BuddyState.h"
#include "companion/view/ViewContext.h"

class QPainter;

namespace taluvar {

class SurfaceCache;

// The pill beside the figure while the agent works: the state's dot, the
// status text and a stop button, on a capsule floating surface 26 points high
// that always takes its full width.
class LabelPill {
  public:
    static constexpr double height = 26;

    // Frames inside the pill, its top-left corner at (0, 0).
    struct Layout {
        QSizeF size;
        QRectF dot;
        QRectF text;
        QRectF stop;
    };
    [[nodiscard]] static Layout layout(const QString& text);

    enum class Part { none, stop };
    [[nodiscard]] static Part hit(const Layout& layout, QPointF local);

    // The dot pulses between 0.1 and 1 every 1.2 s while listening; steady otherwise.
    [[nodiscard]] static double dotOpacity(BuddyState state, double time);
    // Where the thinking light is along the text, 0 to 1, every 1.1 s.
    [[nodiscard]] static double sweep(double time);
    // "Noravel, %@" with the status text.
    [[nodiscard]] static QString accessibleName(const QString& text);

    static void paint(QPainter& painter, QPointF topLeft, BuddyState state, const QString& text, double time,
                      const ViewContext& context, SurfaceCache* shadows);
};

}  // namespace taluvar
