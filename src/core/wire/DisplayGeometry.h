#pragma once

#include <cstdint>
#include <tuple>

#include "core/wire/Codec.h"
#include "core/wire/Geometry.h"

namespace taluvar {

// A display's frame in global screen points (origin at the main display's
// top-left corner, y down) with its pixel scale. Unlike the wire records its
// JSON keys are lower camel case.
struct DisplayGeometry {
    uint32_t id = 0;
    double x = 0;
    double y = 0;
    double widthPt = 0;
    double heightPt = 0;
    double scale = 1;

    // Left and top edges are inside, right and bottom edges outside.
    [[nodiscard]] bool contains(double px, double py) const {
        return px >= x && px < x + widthPt && py >= y && py < y + heightPt;
    }

    // The same point in the bottom-left-origin space of windows and screens.
    [[nodiscard]] static Point quartzToAppKit(double px, double py, double mainHeight) {
        return Point{px, mainHeight - py};
    }

    static constexpr auto jsonFields() {
        return std::tuple{codec::field("id", &DisplayGeometry::id),
                          codec::field("x", &DisplayGeometry::x),
                          codec::field("y", &DisplayGeometry::y),
                          codec::field("widthPt", &DisplayGeometry::widthPt),
                          codec::field("heightPt", &DisplayGeometry::heightPt),
                          codec::field("scale", &DisplayGeometry::scale)};
    }

    friend bool operator==(const DisplayGeometry&, const DisplayGeometry&) = default;
};

}  // namespace taluvar
