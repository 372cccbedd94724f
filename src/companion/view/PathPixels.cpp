#include "companion/view/PathPixels.h"

#include <QImage>
#include <QPainter>
#include <QRect>

namespace taluvar {

QRegion PathPixels::of(const QPainterPath& path) {
    return of(std::vector<QPainterPath>{path});
}

QRegion PathPixels::of(const std::vector<QPainterPath>& paths) {
    QRect bounds;
    for (const QPainterPath& path : paths) {
        QRect box = path.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
        if (!box.isEmpty()) bounds |= box;
    }
    if (bounds.isEmpty()) return {};
    // One byte a pixel, read straight into rectangles: no trip through a
    // bitmap, which costs several copies and conversions of the whole box.
    // All in one mask: a fill moved by whole pixels covers the same pixels.
    QImage mask(bounds.size(), QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.translate(-bounds.topLeft());
        for (const QPainterPath& path : paths) p.fillPath(path, Qt::black);
    }
    // Run by run, top to bottom, as Qt reads a bitmap: each joins the end of
    // the region, and the region comes out in the same rectangles.
    QRegion region;
    const int w = mask.width(), h = mask.height();
    for (int y = 0; y < h; ++y) {
        const uchar* row = mask.constScanLine(y);
        for (int x = 0; x < w;) {
            while (x < w && row[x] < 128) ++x;
            if (x == w) break;
            int start = x;
            while (x < w && row[x] >= 128) ++x;
            region += QRect(bounds.left() + start, bounds.top() + y, x - start, 1);
        }
    }
    return region;
}

}  // namespace taluvar
