#pragma once

#include <algorithm>
#include <array>

#include "companion/model/AccessibilityOptions.h"
#include "companion/model/Animation.h"
#include "companion/model/AppearanceSource.h"
#include "companion/model/BuddyState.h"
#include "companion/model/Color.h"
#include "companion/model/Font.h"
#include "companion/model/LinearGradient.h"
#include "core/wire/Geometry.h"

// The design tokens of every view. Colours that follow the desktop are
// computed from the appearance source at each call; motion and the display
// flags read the accessibility options at each call. Nothing is cached.
namespace taluvar::Theme {

namespace Palette {
// The user's accent colour: active accents, the figure, ink, trail and ripple.
[[nodiscard]] Color canopy(const AppearanceSource& source);
// The accent blended toward white by 0.28: the figure gradient's light stop.
[[nodiscard]] Color canopyHi(const AppearanceSource& source);
// The accent blended toward black by 0.18: the figure gradient's dark stop.
[[nodiscard]] Color canopyDeep(const AppearanceSource& source);
// The accent at alpha 0.14: soft accent fills.
[[nodiscard]] Color canopySoft(const AppearanceSource& source);
// System blue: the lowest stop of the altitude gradient.
[[nodiscard]] Color sky(const AppearanceSource& source);
// System orange: waiting and paused.
[[nodiscard]] Color hold(const AppearanceSource& source);
// System orange blended toward black by 0.15.
[[nodiscard]] Color holdDeep(const AppearanceSource& source);
// System red: error.
[[nodiscard]] Color cutaway(const AppearanceSource& source);
// System green: done.
[[nodiscard]] Color landed(const AppearanceSource& source);
// Primary, secondary and tertiary text.
[[nodiscard]] Color ink(const AppearanceSource& source);
[[nodiscard]] Color ink2(const AppearanceSource& source);
[[nodiscard]] Color ink3(const AppearanceSource& source);
// Thin borders, and stronger separators (the tertiary text colour).
[[nodiscard]] Color hairline(const AppearanceSource& source);
[[nodiscard]] Color hairlineStrong(const AppearanceSource& source);
// Opaque surfaces, solid floating surfaces.
[[nodiscard]] Color surface(const AppearanceSource& source);
// Recessed backgrounds.
[[nodiscard]] Color surfaceSunken(const AppearanceSource& source);
// The window background at alpha 0.35, laid over translucent material.
[[nodiscard]] Color materialTint(const AppearanceSource& source);
// A fixed dark colour, the same in both appearances.
inline constexpr Color stratos = Color::rgb255(14, 18, 34);
}  // namespace Palette

namespace Gradient {
// Three colours from the light end to the dark end.
[[nodiscard]] std::array<Color, 3> colors(BuddyState state, const AppearanceSource& source);
// The figure's fill: colors() from the top-left to the bottom-right corner.
[[nodiscard]] LinearGradient body(BuddyState state, const AppearanceSource& source);
// Top to bottom: accent at 0.38, accent at 0.16, sky at 0.10.
[[nodiscard]] LinearGradient altitude(const AppearanceSource& source);
}  // namespace Gradient

namespace Typography {
inline constexpr Font display{26, FontWeight::semibold};
inline constexpr Font title{15, FontWeight::semibold};
inline constexpr Font headline{13, FontWeight::semibold};
inline constexpr Font body{13, FontWeight::regular};
inline constexpr Font bubble{13.5, FontWeight::medium};
inline constexpr Font label{12, FontWeight::semibold};
inline constexpr Font callout{12, FontWeight::regular};
inline constexpr Font caption{11, FontWeight::medium};
inline constexpr Font mono{11, FontWeight::regular, FontDesign::monospaced};
inline constexpr Font monoStrong{11, FontWeight::semibold, FontDesign::monospaced};
inline constexpr Font number{11, FontWeight::medium, FontDesign::standard, true};
inline constexpr Font numberStrong{12, FontWeight::semibold, FontDesign::standard, true};
}  // namespace Typography

// Corner radii in points.
namespace Radius {
inline constexpr double bubble = 14;
inline constexpr double popover = 14;
inline constexpr double window = 12;
inline constexpr double card = 10;
inline constexpr double field = 8;
inline constexpr double button = 7;
inline constexpr double segment = 7;
inline constexpr double keycap = 8;
}  // namespace Radius

// Spacings in points.
namespace Space {
inline constexpr double s4 = 4;
inline constexpr double s6 = 6;
inline constexpr double s8 = 8;
inline constexpr double s12 = 12;
inline constexpr double s16 = 16;
inline constexpr double s20 = 20;
inline constexpr double s24 = 24;
inline constexpr double s32 = 32;
inline constexpr double popoverPadding = 14;
}  // namespace Space

// Animations; under Reduce Motion every one is the same short ease-out.
namespace Motion {
inline constexpr Animation reduced = Animation::easeOut(0.2);
[[nodiscard]] inline bool reduce(const AccessibilityOptions& options) {
    return options.reduceMotion();
}
[[nodiscard]] inline Animation snappy(const AccessibilityOptions& options) {
    return reduce(options) ? reduced : Animation::spring(0.28, 0.82);
}
[[nodiscard]] inline Animation buddy(const AccessibilityOptions& options) {
    return reduce(options) ? reduced : Animation::spring(0.42, 0.72);
}
[[nodiscard]] inline Animation soft(const AccessibilityOptions& options) {
    return reduce(options) ? reduced : Animation::spring(0.55, 0.9);
}
[[nodiscard]] inline Animation pop(const AccessibilityOptions& options) {
    return reduce(options) ? reduced : Animation::spring(0.32, 0.6);
}
}  // namespace Motion

// Seconds.
namespace Duration {
inline constexpr double micro = 0.12;
inline constexpr double fast = 0.18;
inline constexpr double base = 0.24;
inline constexpr double slow = 0.4;
}  // namespace Duration

// The companion figure's geometry and motion.
namespace Buddy {
// Side of the square grid the figure is drawn in.
inline constexpr double size = 28;
// The pointer tip inside that grid, from its top-left corner.
inline constexpr Point tip{3, 3};
// From the tip to the centre the bubble and pill are placed around.
inline constexpr Size tipToCenter{13, 13};
// From the mouse pointer to the resting figure's tip.
inline constexpr Size restOffset{24, 20};
inline constexpr double breathPeriod = 3.6;
inline constexpr int trailSamples = 12;
inline constexpr double trailStep = 0.022;
inline constexpr double maxTilt = 40;
inline constexpr double pillGap = 22;

// Height of a flight's arc for a flight of `distance` points.
[[nodiscard]] constexpr double arcLift(double distance) {
    double h = 0.22 * distance;
    return h > 110 ? 110 : h;
}
// Seconds a flight of `distance` points takes.
[[nodiscard]] constexpr double flightDuration(double distance) {
    double q = distance / 900;
    if (q <= 0.55) return 0.55;
    if (q > 1.2) return 1.2;
    return q;
}
}  // namespace Buddy

namespace Accessibility {
[[nodiscard]] inline bool increaseContrast(const AccessibilityOptions& options) {
    return options.increaseContrast();
}
[[nodiscard]] inline bool reduceTransparency(const AccessibilityOptions& options) {
    return options.reduceTransparency();
}
}  // namespace Accessibility

}  // namespace taluvar::Theme
