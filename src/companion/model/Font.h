#pragma once

namespace taluvar {

enum class FontWeight { regular, medium, semibold };
enum class FontDesign { standard, monospaced };

// A system font as the theme names it; the view layer picks the real face.
struct Font {
    double size = 13;
    FontWeight weight = FontWeight::regular;
    FontDesign design = FontDesign::standard;
    // Digits of equal width in an otherwise proportional face.
    bool monospacedDigits = false;

    friend constexpr bool operator==(const Font&, const Font&) = default;
};

}  // namespace taluvar
