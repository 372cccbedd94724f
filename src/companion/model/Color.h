#pragma once

namespace taluvar {

// An sRGB colour with alpha, every component in 0...1. The model's own colour
// type, so that the theme and the buddy need no drawing library; the view
// layer turns it into its own colour at the edge.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    // From 8-bit channel values, as design tables write them.
    [[nodiscard]] static constexpr Color rgb255(double r, double g, double b, double a = 1) {
        return Color{r / 255.0, g / 255.0, b / 255.0, a};
    }
    [[nodiscard]] static constexpr Color white(double a = 1) { return Color{1, 1, 1, a}; }
    [[nodiscard]] static constexpr Color black(double a = 1) { return Color{0, 0, 0, a}; }

    // The same colour with its alpha replaced.
    [[nodiscard]] constexpr Color withAlpha(double a) const { return Color{red, green, blue, a}; }
    // The same colour drawn at an opacity: alpha multiplied.
    [[nodiscard]] constexpr Color opacity(double o) const { return Color{red, green, blue, alpha * o}; }
    // Every component, alpha included, moved `fraction` of the way toward `other`.
    [[nodiscard]] constexpr Color blended(double fraction, const Color& other) const {
        auto mix = [fraction](double a, double b) { return a + (b - a) * fraction; };
        return Color{mix(red, other.red), mix(green, other.green), mix(blue, other.blue),
                     mix(alpha, other.alpha)};
    }

    friend constexpr bool operator==(const Color&, const Color&) = default;
};

}  // namespace taluvar
