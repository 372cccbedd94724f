#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstdint>

#include "companion/view/ViewContext.h"

class QPainter;

namespace taluvar {

class SurfaceCache;

// The pill shown while the brain waits for the user to confirm a risky
// action: a countdown ring with the seconds left, the summary, "in N s", and
// the buttons "Cancel" (Escape) and "Now" (Return), on a capsule floating
// surface 34 points high.
class ConfirmPill {
  public:
    static constexpr double height = 34;
    // The pill grows with its summary, on one line, up to the width of the
    // screen it is on; only a longer summary is cut with an ellipsis, so the
    // buttons always stay on screen. The width assumed where no screen is given:
    static constexpr double maxWidth = 600;

    struct Layout {
        QSizeF size;
        QRectF ring;
        QRectF summary;
        QString shownSummary;
        QRectF seconds;
        QRectF divider;
        QRectF cancel;
        QRectF now;
    };
    [[nodiscard]] static Layout layout(const QString& summary, int64_t shownSeconds,
                                       double widest = maxWidth);

    enum class Part { none, cancel, now };
    [[nodiscard]] static Part hit(const Layout& layout, QPointF local);

    // The seconds shown: the time left rounded up (3.2 s shows 4).
    [[nodiscard]] static int64_t shownSeconds(double remaining);
    // How much of the ring is left: 0 when the total is not positive.
    [[nodiscard]] static double fraction(double remaining, double total);
    // The progress arc in Qt's angles (degrees, counter-clockwise from three
    // o'clock): it starts at the top and runs clockwise.
    struct Arc {
        double startDegrees = 90;
        double spanDegrees = 0;
        friend bool operator==(const Arc&, const Arc&) = default;
    };
    [[nodiscard]] static Arc arc(double remaining, double total);

    [[nodiscard]] static QString cancelLabel();
    [[nodiscard]] static QString nowLabel();
    [[nodiscard]] static QString secondsText(int64_t seconds);
    // "Noravel wants to %@ in %lld seconds" with the summary in lower case.
    [[nodiscard]] static QString accessibleName(const QString& summary, int64_t seconds);
    [[nodiscard]] static QString approveActionName();

    static void paint(QPainter& painter, QPointF topLeft, const QString& summary, double remaining,
                      double total, bool hovering, Part pressed, const ViewContext& context,
                      SurfaceCache* shadows, double widest = maxWidth);
};

}  // namespace taluvar
