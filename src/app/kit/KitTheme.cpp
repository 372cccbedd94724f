#include "app/kit/KitTheme.h"

#include <algorithm>

#include <QFontDatabase>
#include <QGuiApplication>

#include "core/text/TextCatalog.h"

namespace taluvar::kit {

QColor qcolor(const Color& c) {
    return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green),
                            static_cast<float>(c.blue), static_cast<float>(c.alpha));
}

QColor qcolor(const ColorToken& token, const KitContext& context) {
    return qcolor(token(*context.appearance));
}

namespace {
QFont::Weight qtWeight(FontWeight weight) {
    switch (weight) {
        case FontWeight::medium:
            return QFont::Medium;
        case FontWeight::semibold:
            return QFont::DemiBold;
        case FontWeight::regular:
            break;
    }
    return QFont::Normal;
}
}  // namespace

QFont qfont(const Font& f) {
    QFont result = f.design == FontDesign::monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                                                      : QGuiApplication::font();
    // Qt sizes fonts in points of 1/72 inch; at the logical 96 dpi one theme
    // point is one pixel.
    result.setPointSizeF(f.size * 72.0 / 96.0);
    result.setWeight(qtWeight(f.weight));
    // Kerning would let equal digits differ in advance.
    if (f.monospacedDigits) result.setKerning(false);
    return result;
}

QFont systemFont(double size, FontWeight weight) {
    return qfont(Font{size, weight});
}

QPainterPath roundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    double r = std::min({radius, rect.width() / 2, rect.height() / 2});
    path.addRoundedRect(rect, r, r);
    return path;
}

QString text(std::string_view key) {
    return QString::fromStdString(L(key));
}

}  // namespace taluvar::kit
