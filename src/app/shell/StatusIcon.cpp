#include "app/shell/StatusIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>

namespace taluvar::StatusIcon {

namespace {

QPainterPath bubble() {
    QPainterPath path;
    path.addRoundedRect(QRectF(1.5, 2.5, 15, 10.5), 4, 4);
    path.moveTo(4.2, 12.5);
    path.lineTo(3.4, 16.2);
    path.lineTo(7.6, 12.9);
    return path;
}

QPainterPath pointer() {
    QPainterPath path;
    path.moveTo(8, 4.6);
    path.lineTo(8, 10.8);
    path.lineTo(9.6, 9.3);
    path.lineTo(10.7, 11.4);
    path.lineTo(11.7, 10.9);
    path.lineTo(10.7, 8.9);
    path.lineTo(12.8, 8.9);
    path.closeSubpath();
    return path;
}

}  // namespace

QImage image(bool running, double scale) {
    int side = static_cast<int>(sizePoints * scale + 0.5);
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    if (running) {
        p.fillPath(bubble(), Qt::black);
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.fillPath(pointer(), Qt::black);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        QPen pen(Qt::black, 1.3);
        pen.setJoinStyle(Qt::RoundJoin);
        p.strokePath(bubble(), pen);
        p.fillPath(pointer(), Qt::black);
    }
    return out;
}

QIcon icon(bool running, const QColor& color) {
    // The tray's background is unknown: a rim in the opposite tone keeps
    // the glyph readable on light and dark panels alike.
    const QColor rim = qGray(color.rgb()) > 127 ? QColor(0, 0, 0) : QColor(255, 255, 255);
    QIcon result;
    for (double scale : {1.0, 2.0}) {
        const QImage glyph = image(running, scale);
        QImage out(glyph.size(), QImage::Format_ARGB32);
        // The rim: the glyph spread by a point in every direction.
        const int reach = static_cast<int>(scale + 0.5);
        for (int y = 0; y < glyph.height(); ++y) {
            for (int x = 0; x < glyph.width(); ++x) {
                int alpha = 0;
                for (int dy = -reach; dy <= reach; ++dy) {
                    for (int dx = -reach; dx <= reach; ++dx) {
                        if (glyph.valid(x + dx, y + dy))
                            alpha = std::max(alpha, qAlpha(glyph.pixel(x + dx, y + dy)));
                    }
                }
                out.setPixel(x, y, qRgba(rim.red(), rim.green(), rim.blue(), std::min(255, alpha * 3 / 2)));
            }
        }
        QImage tinted = glyph;
        QPainter tint(&tinted);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(tinted.rect(), color);
        tint.end();
        QPainter p(&out);
        p.drawImage(0, 0, tinted);
        p.end();
        result.addPixmap(QPixmap::fromImage(out));
    }
    return result;
}

}  // namespace taluvar::StatusIcon
