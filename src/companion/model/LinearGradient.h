#pragma once

#include <vector>

#include "companion/model/Color.h"
#include "core/wire/Geometry.h"

namespace taluvar {

// A linear gradient between two unit points of the filled shape's bounds
// ((0, 0) top-left, (1, 1) bottom-right).
struct LinearGradient {
    struct Stop {
        Color color;
        double location = 0;  // 0...1 along the line
        friend constexpr bool operator==(const Stop&, const Stop&) = default;
    };

    std::vector<Stop> stops;
    Point startPoint;
    Point endPoint;

    // Colours spread evenly from the start point to the end point.
    [[nodiscard]] static LinearGradient evenlySpaced(const std::vector<Color>& colors, Point start,
                                                     Point end);

    friend bool operator==(const LinearGradient&, const LinearGradient&) = default;
};

}  // namespace taluvar
