#pragma once

#include <QColor>
#include <QPainterPath>

#include "companion/view/ViewContext.h"

class QPainter;

namespace taluvar {

class SurfaceCache;

// The translucent fill of a floating surface where no solid one is asked for.
enum class Material { ultraThin, regular };

// The one look of everything that floats over other content: the pills and
// the speech bubble. A translucent fill tinted with the window colour, or a
// solid one when the user asked for less transparency or more contrast (or
// TALUVAR_SOLID=1); then a thin border and two soft shadows.
class FloatingSurface {
  public:
    struct Look {
        bool solid = false;
        QColor fill;
        QColor tint;  // laid over the fill; transparent when solid
        QColor border;
        double borderWidth = 0.5;
        friend bool operator==(const Look&, const Look&) = default;
    };

    // Decided afresh at every call, the environment included.
    [[nodiscard]] static bool isSolid(const AccessibilityOptions& options);
    [[nodiscard]] static Look look(Material material, const ViewContext& context);

    // Shadows, background and border of `shape`; the caller draws its content
    // over them. Without a compositor there are no shadows (they would show as
    // dark halos). With a cache the surface is drawn once and then copied; without
    // one it is drawn afresh and without shadows.
    static void paint(QPainter& painter, const QPainterPath& shape, Material material,
                      const ViewContext& context, SurfaceCache* cache);
    // The fill and the border alone.
    static void paintBackground(QPainter& painter, const QPainterPath& shape, const Look& look,
                                bool composited);
};

}  // namespace taluvar
