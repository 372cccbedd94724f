#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

#include "companion/model/BuddyModel.h"
#include "companion/view/ViewContext.h"

class QPainter;

namespace taluvar {

class SurfaceCache;

// The buddy's speech bubble: a say bubble typed out letter by letter and
// fading as it rises; a transcript shown at once with a blinking caret. At
// most four lines of at most 216 points, on a floating surface in the bubble
// shape. Not seen by assistive technologies.
class SpeechBubble {
  public:
    static constexpr double maxTextWidth = 216;
    static constexpr int maxLines = 4;
    static constexpr double verticalPadding = 9;
    static constexpr double tailSidePadding = 20;
    static constexpr double otherSidePadding = 12;
    static constexpr double caretWidth = 1.5;
    static constexpr double caretHeight = 15;

    // Frames inside the bubble, its top-left corner at (0, 0); the content
    // takes the width offered, up to 216 points.
    struct Layout {
        QSizeF size;
        QStringList lines;  // the shown text as wrapped, the last cut when it runs over
        QRectF text;
        QRectF caret;  // empty for a say bubble
        double lineHeight = 0;
        // How each line is drawn: the whole line, cut off where the shown
        // characters end, so typing never lays a line out again.
        struct Drawn {
            QString whole;
            double width = 0;  // of the shown part
        };
        std::vector<Drawn> drawn;
    };
    [[nodiscard]] static Layout layout(const BuddyModel::Bubble& bubble, double time, bool tailOnLeft,
                                       double offeredWidth = maxTextWidth);

    // The first visible(at:) user-perceived characters of the text.
    [[nodiscard]] static QString shownText(const BuddyModel::Bubble& bubble, double time);
    [[nodiscard]] static bool caretVisible(double time);
    // The rise that goes with the fade: 0 when opaque, -4 when gone.
    [[nodiscard]] static double riseOffset(double opacity);

    static void paint(QPainter& painter, QPointF topLeft, const BuddyModel::Bubble& bubble, double time,
                      bool tailOnLeft, const ViewContext& context, SurfaceCache* shadows);
};

}  // namespace taluvar
