#pragma once

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace taluvar {

// The confirm pill's text buttons: the label in the label font, 9 points of
// padding each side, 22 high, on a capsule that is tinted when `filled` (and
// darker while pressed) and clear otherwise. The whole capsule takes the click.
struct PillTextButton {
    QColor color;
    bool filled = false;

    static constexpr double height = 22;
    static constexpr double padding = 9;

    [[nodiscard]] static QSizeF size(const QString& label);
    // The capsule's fill: 7 % ink at rest, 14 % pressed, clear when not filled.
    [[nodiscard]] static QColor background(bool filled, bool pressed, const QColor& ink);
    void paint(QPainter& painter, const QRectF& rect, const QString& label, bool pressed,
               const QColor& ink) const;
};

}  // namespace taluvar
