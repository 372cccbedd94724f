#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

namespace taluvar {

// The tray icon: a speech bubble with a pointer in it, outlined while the
// buddy is idle and filled, with the pointer cut out, while it is busy.
namespace StatusIcon {

inline constexpr int sizePoints = 18;
// The glyph's colour in the tray, whatever the application's palette.
inline const QColor trayColor{0xf7, 0xf7, 0xf9};

// The icon in black on transparent, 18 x 18 points at the given scale.
[[nodiscard]] QImage image(bool running, double scale = 1);
// The icon in a colour with a rim in the opposite tone, at the sizes trays ask for.
[[nodiscard]] QIcon icon(bool running, const QColor& color);

}  // namespace StatusIcon

}  // namespace taluvar
