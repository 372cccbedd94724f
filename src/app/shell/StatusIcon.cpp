#include "app/shell/StatusIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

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
    QIcon result;
    for (double scale : {1.0, 2.0}) {
        QImage tinted = image(running, scale);
        QPainter p(&tinted);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(tinted.rect(), color);
        p.end();
        result.addPixmap(QPixmap::fromImage(tinted));
    }
    return result;
}

}  // namespace taluvar::StatusIcon
