#pragma once

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPointF>
#include <QSizeF>

#include "companion/model/Font.h"

namespace taluvar {

// Every icon the windows draw, sized by a font size like the text beside it.
// The filled ones carry their mark in white or cut out of them.
enum class Symbol {
    // Line art; heavier weights draw thicker lines.
    checkmark,
    xmark,
    trash,
    checkmarkCircleFill,
    exclamationTriangleFill,
    eye,
    eyeSlash,
    globe,
    // Filled shapes; the weight thickens the strokes they are cut from.
    gear,             // settings
    warningTriangle,  // the brain cannot be reached
    errorCircle,      // an error the user can fix
    mic,              // push to talk
    sendArrow,        // send the request
    waveform,         // continuous voice
    // The settings window's marks, filling a square the font size across;
    // the weight does not change them.
    formCheckmarkCircleFill,
    formExclamationTriangleFill,
    formEye,
    formEyeSlash,
    circle,
    gearshapeFill,
    micFill,
    cpu,
    shieldFill,
    command,
    lockFill,
    info
};

namespace kit {
// The box a symbol takes at a font size, in points.
[[nodiscard]] QSizeF symbolSize(Symbol symbol, double fontSize);
// Draws the symbol centred on `center`.
void drawSymbol(QPainter& painter, Symbol symbol, QPointF center, double fontSize, FontWeight weight,
                const QColor& color);
// The symbol as an icon for menus and actions, drawn at `side` points.
[[nodiscard]] QIcon symbolIcon(Symbol symbol, double side, const QColor& color);
}  // namespace kit

}  // namespace taluvar
