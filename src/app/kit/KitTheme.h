#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <string_view>

#include "app/kit/ColorToken.h"
#include "app/kit/KitContext.h"
#include "companion/model/Color.h"
#include "companion/model/Font.h"

// The edge between the theme's plain values and Qt's drawing types.
namespace taluvar::kit {

[[nodiscard]] QColor qcolor(const Color& c);
[[nodiscard]] QColor qcolor(const ColorToken& token, const KitContext& context);
// One theme point is one device-independent pixel. The family is the
// application font's; the monospaced design takes the system's fixed family.
[[nodiscard]] QFont qfont(const Font& f);
// The system font at a size and weight, for the sizes the tokens do not name.
[[nodiscard]] QFont systemFont(double size, FontWeight weight);
// A rounded rectangle as the designs draw it.
[[nodiscard]] QPainterPath roundedRect(const QRectF& rect, double radius);
// A user-visible text in the interface language, for a Qt widget.
[[nodiscard]] QString text(std::string_view key);
[[nodiscard]] inline QString qstring(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

}  // namespace taluvar::kit
