#pragma once

#include <cstdint>
#include <optional>

#include "core/wire/DisplayGeometry.h"
#include "core/wire/Geometry.h"

namespace taluvar {

// A pixel position or size in a screenshot.
struct PixelPoint {
    int64_t x = 0;
    int64_t y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

struct PixelSize {
    int64_t width = 0;
    int64_t height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// Ties one screenshot to the region of global screen space it shows.
struct Mapping {
    int64_t shotW = 1;
    int64_t shotH = 1;
    DisplayGeometry display;

    Mapping() = default;
    // Sizes below one pixel become one, so the conversions never divide by zero.
    Mapping(int64_t width, int64_t height, DisplayGeometry geometry)
        : shotW(width < 1 ? 1 : width), shotH(height < 1 ? 1 : height), display(geometry) {}

    // The centre of the (clamped) screenshot pixel, rounded to a tenth of a point.
    [[nodiscard]] Point toGlobal(double x, double y) const;
    // Absent when the point lies outside the mapped region.
    [[nodiscard]] std::optional<PixelPoint> toShot(double x, double y) const;
    // A distance in screenshot pixels as a distance in points (x = dx, y = dy).
    [[nodiscard]] Point scaleDelta(double dx, double dy) const;

    // Pixel size of a capture of the region, its longer side at most maxEdge.
    [[nodiscard]] static PixelSize frameSize(double widthPt, double heightPt, double scale, int64_t maxEdge);

    friend bool operator==(const Mapping&, const Mapping&) = default;
};

}  // namespace taluvar
