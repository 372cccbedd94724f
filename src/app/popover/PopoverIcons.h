#pragma once

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPointF>

#include "companion/model/Font.h"

namespace taluvar {

// The icons of the popover that the shared controls do not draw, as shapes
// that scale with a font size like the text beside them.
enum class PopoverIcon {
    gear,             // settings
    warningTriangle,  // the brain cannot be reached
    errorCircle,      // an error the user can fix
    mic,              // push to talk
    sendArrow,        // send the request
    waveform,         // continuous voice
};

namespace popover {
// Draws the icon centred on `center`, about `fontSize` points across;
// heavier weights draw thicker lines.
void drawIcon(QPainter& painter, PopoverIcon icon, QPointF center, double fontSize, FontWeight weight,
              const QColor& color);
// The kit's trash symbol as a menu icon.
[[nodiscard]] QIcon trashIcon(const QColor& color);
}  // namespace popover

}  // namespace taluvar
