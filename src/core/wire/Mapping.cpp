#include "core/wire/Mapping.h"

#include <algorithm>
#include <cmath>

namespace taluvar {

namespace {

double pixelToPoint(double value, int64_t shotSize, double origin, double sizePt) {
    double clamped = value <= 0 ? 0 : value;
    auto last = static_cast<double>(shotSize - 1);
    if (clamped > last) clamped = last;
    double g = origin + ((clamped + 0.5) * sizePt) / static_cast<double>(shotSize);
    return std::round(g * 10) / 10;
}

}  // namespace

Point Mapping::toGlobal(double x, double y) const {
    return Point{pixelToPoint(x, shotW, display.x, display.widthPt),
                 pixelToPoint(y, shotH, display.y, display.heightPt)};
}

std::optional<PixelPoint> Mapping::toShot(double x, double y) const {
    double dx = x - display.x;
    if (!(dx >= 0) || !(dx < display.widthPt)) return std::nullopt;
    double dy = y - display.y;
    if (!(dy >= 0) || !(dy < display.heightPt)) return std::nullopt;
    return PixelPoint{static_cast<int64_t>(dx * static_cast<double>(shotW) / display.widthPt),
                      static_cast<int64_t>(dy * static_cast<double>(shotH) / display.heightPt)};
}

Point Mapping::scaleDelta(double dx, double dy) const {
    return Point{dx * display.widthPt / static_cast<double>(shotW),
                 dy * display.heightPt / static_cast<double>(shotH)};
}

PixelSize Mapping::frameSize(double widthPt, double heightPt, double scale, int64_t maxEdge) {
    double w = widthPt * scale;
    double h = heightPt * scale;
    double longest = std::max(w, h);
    auto edge = static_cast<double>(maxEdge);
    double factor = longest > edge ? edge / longest : 1;
    auto width = static_cast<int64_t>(std::round(w * factor));
    auto height = static_cast<int64_t>(std::round(h * factor));
    return PixelSize{std::max<int64_t>(width, 1), std::max<int64_t>(height, 1)};
}

}  // namespace taluvar
