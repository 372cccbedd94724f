#include "companion/view/TextCache.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>
#include <cmath>
#include <list>
#include <utility>

namespace taluvar {

namespace {

constexpr size_t capacity = 32;

}  // namespace

const QStaticText& TextCache::get(const QString& text, const QFont& font) {
    struct Entry {
        QString text;
        QFont font;
        QStaticText laid;
    };
    // Most recently used first; a typed bubble line pushes out the old ones.
    thread_local std::list<Entry> entries;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->text == text && it->font == font) {
            if (it != entries.begin()) entries.splice(entries.begin(), entries, it);
            return entries.front().laid;
        }
    }
    QStaticText laid(text);
    laid.setTextFormat(Qt::PlainText);
    laid.setPerformanceHint(QStaticText::AggressiveCaching);
    laid.prepare(QTransform(), font);
    entries.push_front({text, font, std::move(laid)});
    if (entries.size() > capacity) entries.pop_back();
    return entries.front().laid;
}

const QImage& TextCache::line(const QString& text, const QFont& font, const QColor& color,
                              double deviceScale) {
    struct Entry {
        QString text;
        QFont font;
        QRgb color;
        double scale;
        QImage image;
    };
    thread_local std::list<Entry> entries;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->text == text && it->font == font && it->color == color.rgba() && it->scale == deviceScale) {
            if (it != entries.begin()) entries.splice(entries.begin(), entries, it);
            return entries.front().image;
        }
    }
    QFontMetricsF metrics(font);
    QSizeF size(std::ceil(metrics.horizontalAdvance(text)) + 2, std::ceil(metrics.height()));
    QImage image(static_cast<int>(std::ceil(size.width() * deviceScale)),
                 static_cast<int>(std::ceil(size.height() * deviceScale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(deviceScale, deviceScale);
        // Static text draws in the painter's font, whatever it was laid out in.
        p.setFont(font);
        p.setPen(color);
        p.drawStaticText(QPointF(0, 0), get(text, font));
    }
    image.setDevicePixelRatio(deviceScale);
    entries.push_front({text, font, color.rgba(), deviceScale, std::move(image)});
    if (entries.size() > capacity) entries.pop_back();
    return entries.front().image;
}

}  // namespace taluvar
