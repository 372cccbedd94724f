#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QStaticText>
#include <QString>

namespace taluvar {

// Laid-out plain texts kept from frame to frame: the overlay draws the same
// status text and bubble lines 60 times a second, and shaping them each time
// costs more than the rest of the frame. Main thread only.
struct TextCache {
    // The text laid out in the font, ready for QPainter::drawStaticText.
    [[nodiscard]] static const QStaticText& get(const QString& text, const QFont& font);
    // The text drawn once in the colour, on a clear image one line high,
    // for `deviceScale` device pixels a point; copied in from then on.
    [[nodiscard]] static const QImage& line(const QString& text, const QFont& font, const QColor& color,
                                            double deviceScale);
};

}  // namespace taluvar
