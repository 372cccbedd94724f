#pragma once

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPointF>
#include <QSizeF>

#include "companion/model/Font.h"

namespace taluvar {

// The few icons the windows draw, as line art that scales with a font size
// like the text beside it. The filled ones carry their mark in white.
enum class Symbol {
    checkmark,
    xmark,
    trash,
    checkmarkCircleFill,
    exclamationTriangleFill,
    eye,
    eyeSlash,
    globe
};

namespace kit {
// The box a symbol takes at a font size, in points.
[[nodiscard]] QSizeF symbolSize(Symbol symbol, double fontSize);
// Draws the symbol centred on `center`; heavier weights draw thicker lines.
void drawSymbol(QPainter& painter, Symbol symbol, QPointF center, double fontSize, FontWeight weight,
                const QColor& color);
// The symbol as an icon for menus and actions, drawn at `side` points.
[[nodiscard]] QIcon symbolIcon(Symbol symbol, double side, const QColor& color);
}  // namespace kit

}  // namespace taluvar
