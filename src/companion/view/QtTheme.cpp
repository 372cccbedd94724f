#include "companion/view/QtTheme.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <vector>

namespace taluvar::qt {

QColor color(const Color& c) {
    return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green),
                            static_cast<float>(c.blue), static_cast<float>(c.alpha));
}

QFont font(const Font& f) {
    // Made and looked up in the font database once per theme font and application font.
    struct Entry {
        Font font;
        QFont application;
        QFont made;
    };
    thread_local std::vector<Entry> made;
    QFont application = QGuiApplication::font();
    for (const Entry& e : made) {
        if (e.font == f && e.application == application) return e.made;
    }
    QFont result = f.design == FontDesign::monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                                                      : QGuiApplication::font();
    // Qt sizes fonts in points of 1/72 inch; at the logical 96 dpi one theme
    // point is one pixel.
    result.setPointSizeF(f.size * 72.0 / 96.0);
    switch (f.weight) {
        case FontWeight::regular:
            result.setWeight(QFont::Normal);
            break;
        case FontWeight::medium:
            result.setWeight(QFont::Medium);
            break;
        case FontWeight::semibold:
            result.setWeight(QFont::DemiBold);
            break;
    }
    // Kerning would let equal digits differ in advance.
    if (f.monospacedDigits) result.setKerning(false);
    if (made.size() > 32) made.clear();
    made.push_back({f, application, result});
    return result;
}

QLinearGradient gradient(const LinearGradient& g, const QRectF& bounds) {
    auto at = [&bounds](Point unit) {
        return QPointF(bounds.x() + unit.x * bounds.width(), bounds.y() + unit.y * bounds.height());
    };
    QLinearGradient result(at(g.startPoint), at(g.endPoint));
    for (const auto& stop : g.stops) result.setColorAt(stop.location, color(stop.color));
    return result;
}

}  // namespace taluvar::qt
