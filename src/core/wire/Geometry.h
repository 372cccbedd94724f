#pragma once

#include <algorithm>
#include <optional>

namespace taluvar {

// Points and rectangles in a y-down coordinate space (global screen points or
// screenshot pixels, depending on the caller).
struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}

    [[nodiscard]] double minX() const { return std::min(origin.x, origin.x + size.width); }
    [[nodiscard]] double minY() const { return std::min(origin.y, origin.y + size.height); }
    [[nodiscard]] double maxX() const { return std::max(origin.x, origin.x + size.width); }
    [[nodiscard]] double maxY() const { return std::max(origin.y, origin.y + size.height); }
    [[nodiscard]] double midX() const { return (minX() + maxX()) / 2; }
    [[nodiscard]] double midY() const { return (minY() + maxY()) / 2; }
    [[nodiscard]] double width() const { return maxX() - minX(); }
    [[nodiscard]] double height() const { return maxY() - minY(); }
    [[nodiscard]] bool isEmpty() const { return size.width == 0 || size.height == 0; }

    // Half-open on the far edges, like the platform's rectangle test.
    [[nodiscard]] bool contains(Point p) const {
        return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }
    [[nodiscard]] bool intersects(const Rect& other) const { return intersection(other).has_value(); }
    // The overlap with positive area, absent when there is none.
    [[nodiscard]] std::optional<Rect> intersection(const Rect& other) const {
        double x0 = std::max(minX(), other.minX());
        double y0 = std::max(minY(), other.minY());
        double x1 = std::min(maxX(), other.maxX());
        double y1 = std::min(maxY(), other.maxY());
        if (x1 <= x0 || y1 <= y0) return std::nullopt;
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    [[nodiscard]] Rect united(const Rect& other) const {
        double x0 = std::min(minX(), other.minX());
        double y0 = std::min(minY(), other.minY());
        double x1 = std::max(maxX(), other.maxX());
        double y1 = std::max(maxY(), other.maxY());
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    [[nodiscard]] Rect insetBy(double dx, double dy) const {
        return Rect(minX() + dx, minY() + dy, width() - 2 * dx, height() - 2 * dy);
    }

    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace taluvar
