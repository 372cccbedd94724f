#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <Qt>

class QPainter;

namespace taluvar {

// Text whose digits each take the advance of the font's widest digit, so that
// a number counting down keeps its width and the text after it stays put.
// Most faces give digits unequal advances, and Qt 6.4 cannot ask a font for
// its tabular figures.
struct TabularDigits {
    [[nodiscard]] static double digitAdvance(const QFont& font);
    [[nodiscard]] static double width(const QString& text, const QFont& font);
    // One line in `rect`, centred vertically; left-aligned or, with
    // Qt::AlignHCenter, centred. Each digit is centred in its cell.
    static void draw(QPainter& painter, const QRectF& rect, Qt::Alignment alignment, const QString& text,
                     const QFont& font);
};

}  // namespace taluvar
