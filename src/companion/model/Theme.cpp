#include "companion/model/Theme.h"

namespace taluvar::Theme {

namespace {

// The desktop colours the tokens stand on, per appearance. Only the accent
// comes from the desktop itself; these keep the roles of the usual system
// colours (label, separator, control background, ...).
struct SystemColors {
    Color blue, orange, red, green;
    Color label, secondaryLabel, tertiaryLabel, separator;
    Color controlBackground, quaternaryFill, windowBackground;
};

constexpr SystemColors lightColors{
    Color::rgb255(0, 122, 255), Color::rgb255(255, 149, 0),  Color::rgb255(255, 59, 48),
    Color::rgb255(40, 205, 65), Color::black(0.85),          Color::black(0.5),
    Color::black(0.26),         Color::black(0.1),           Color::white(),
    Color::black(0.05),         Color::rgb255(236, 236, 236)};

constexpr SystemColors darkColors{
    Color::rgb255(10, 132, 255), Color::rgb255(255, 159, 10), Color::rgb255(255, 69, 58),
    Color::rgb255(50, 215, 75),  Color::white(0.85),          Color::white(0.55),
    Color::white(0.25),          Color::white(0.1),           Color::rgb255(30, 30, 30),
    Color::white(0.1),           Color::rgb255(50, 50, 50)};

const SystemColors& system(const AppearanceSource& source) {
    return source.appearance() == Appearance::dark ? darkColors : lightColors;
}

constexpr Point topLeading{0, 0};
constexpr Point bottomTrailing{1, 1};
constexpr Point top{0.5, 0};
constexpr Point bottom{0.5, 1};

}  // namespace

namespace Palette {
Color canopy(const AppearanceSource& source) {
    return source.accentColor();
}
Color canopyHi(const AppearanceSource& source) {
    return source.accentColor().blended(0.28, Color::white());
}
Color canopyDeep(const AppearanceSource& source) {
    return source.accentColor().blended(0.18, Color::black());
}
Color canopySoft(const AppearanceSource& source) {
    return source.accentColor().withAlpha(0.14);
}
Color sky(const AppearanceSource& source) {
    return system(source).blue;
}
Color hold(const AppearanceSource& source) {
    return system(source).orange;
}
Color holdDeep(const AppearanceSource& source) {
    return system(source).orange.blended(0.15, Color::black());
}
Color cutaway(const AppearanceSource& source) {
    return system(source).red;
}
Color landed(const AppearanceSource& source) {
    return system(source).green;
}
Color ink(const AppearanceSource& source) {
    return system(source).label;
}
Color ink2(const AppearanceSource& source) {
    return system(source).secondaryLabel;
}
Color ink3(const AppearanceSource& source) {
    return system(source).tertiaryLabel;
}
Color hairline(const AppearanceSource& source) {
    return system(source).separator;
}
Color hairlineStrong(const AppearanceSource& source) {
    return system(source).tertiaryLabel;
}
Color surface(const AppearanceSource& source) {
    return system(source).controlBackground;
}
Color surfaceSunken(const AppearanceSource& source) {
    return system(source).quaternaryFill;
}
Color materialTint(const AppearanceSource& source) {
    return system(source).windowBackground.withAlpha(0.35);
}
}  // namespace Palette

namespace Gradient {
std::array<Color, 3> colors(BuddyState state, const AppearanceSource& source) {
    switch (state) {
        case BuddyState::waiting:
        case BuddyState::paused:
            return {Palette::hold(source).opacity(0.85), Palette::hold(source), Palette::holdDeep(source)};
        case BuddyState::error:
            return {Palette::cutaway(source).opacity(0.85), Palette::cutaway(source),
                    Palette::cutaway(source)};
        default:
            return {Palette::canopyHi(source), Palette::canopy(source), Palette::canopyDeep(source)};
    }
}

LinearGradient body(BuddyState state, const AppearanceSource& source) {
    auto c = colors(state, source);
    return LinearGradient::evenlySpaced({c.begin(), c.end()}, topLeading, bottomTrailing);
}

LinearGradient altitude(const AppearanceSource& source) {
    Color accent = Palette::canopy(source);
    return LinearGradient::evenlySpaced(
        {accent.opacity(0.38), accent.opacity(0.16), Palette::sky(source).opacity(0.10)}, top, bottom);
}
}  // namespace Gradient

}  // namespace taluvar::Theme
