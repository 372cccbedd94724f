#include "companion/view/SoftShadow.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace taluvar {

namespace {

constexpr int passes = 3;

// One box pass over a line of `n` samples spaced `stride` apart.
void boxLine(uint8_t* line, int n, int stride, int radius, std::vector<int>& scratch) {
    if (radius < 1 || n < 2) return;
    scratch.assign(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) scratch[static_cast<size_t>(i)] = line[i * stride];
    int width = 2 * radius + 1;
    int sum = 0;
    for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < n) ? scratch[static_cast<size_t>(i)] : 0;
    for (int i = 0; i < n; ++i) {
        line[i * stride] = static_cast<uint8_t>((sum + width / 2) / width);
        int out = i - radius, in = i + radius + 1;
        if (out >= 0) sum -= scratch[static_cast<size_t>(out)];
        if (in < n) sum += scratch[static_cast<size_t>(in)];
    }
}

}  // namespace

void SoftShadow::blur(QImage& image, double radiusPx, const QColor& tint) {
    if (image.isNull()) return;
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int w = image.width(), h = image.height();
    std::vector<uint8_t> alpha(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[static_cast<size_t>(y * w + x)] = static_cast<uint8_t>(qAlpha(row[x]));
    }
    // Three box passes of width w approximate a Gaussian of variance 3(w² − 1)/12.
    double sigma = std::max(radiusPx, 0.0) / 2;
    int radius = static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2));
    std::vector<int> scratch;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < h; ++y) boxLine(alpha.data() + static_cast<size_t>(y * w), w, 1, radius, scratch);
        for (int x = 0; x < w; ++x) boxLine(alpha.data() + x, h, w, radius, scratch);
    }
    // One colour at the blurred coverage, premultiplied, in whole numbers.
    QColor c = tint.toRgb();
    const int tr = c.red(), tg = c.green(), tb = c.blue(), ta = c.alpha();
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uint8_t* cover = alpha.data() + static_cast<size_t>(y * w);
        for (int x = 0; x < w; ++x) {
            int a = (cover[x] * ta + 127) / 255;
            row[x] = qRgba((tr * a + 127) / 255, (tg * a + 127) / 255, (tb * a + 127) / 255, a);
        }
    }
}

SoftShadow::Image SoftShadow::ofPath(const QPainterPath& path, double radius, const QColor& color,
                                     QPointF offset, double deviceScale) {
    QRectF bounds = path.boundingRect();
    double margin = std::ceil(radius * 1.5) + 1;
    QRectF area = bounds.adjusted(-margin, -margin, margin, margin);
    QSize size(static_cast<int>(std::ceil(area.width() * deviceScale)),
               static_cast<int>(std::ceil(area.height() * deviceScale)));
    Image out;
    if (size.isEmpty()) return out;
    out.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    out.image.fill(Qt::transparent);
    {
        QPainter p(&out.image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(deviceScale, deviceScale);
        p.translate(-area.topLeft());
        p.fillPath(path, Qt::black);
    }
    blur(out.image, radius * deviceScale, color);
    out.image.setDevicePixelRatio(deviceScale);
    out.topLeft = area.topLeft() + offset;
    return out;
}

}  // namespace taluvar
