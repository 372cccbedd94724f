#pragma once

#include <QIcon>
#include <QPainterPath>
#include <QRectF>

namespace taluvar {

// The application's mark, a drop, as its icon for windows and task bars.
namespace AppIcon {

// The sizes window managers and task bars ask for.
inline constexpr int sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The drop's outline filling a square.
[[nodiscard]] QPainterPath drop(const QRectF& box);
// The mark drawn at every size above.
[[nodiscard]] QIcon icon();

}  // namespace AppIcon

}  // namespace taluvar
