#pragma once

#include <optional>

#include "core/wire/Geometry.h"

namespace taluvar {

// Where the popover panel goes: pinned next to the tray icon, as tall as its
// content within the screen's free area. A tray at the top of the screen
// puts the panel under the icon with its top edge fixed; one at the bottom
// puts it above the icon with its bottom edge fixed, so that the panel grows
// away from the icon either way. Global screen points, y down.
class PanelPlacement {
  public:
    static constexpr double width = 360;
    static constexpr double minimumHeight = 180;
    static constexpr double smallestHeight = 160;  // when the free area is shorter still
    static constexpr double smallestMaximum = 300;
    static constexpr double firstHeight = 340;
    static constexpr double initialMaximum = 680;
    // A first measurement this small is not trusted; the last height is used.
    static constexpr double trustedMeasurement = 100;

    // Fixes the pinned edge and the height limit for one opening. visible:
    // the screen's free area; icon: the tray icon, when its place is known.
    void open(const Rect& visible, const std::optional<Rect>& icon);

    // The frame for a content height; the panel keeps its x unless centring
    // again under the icon. Stores the height for the next opening.
    [[nodiscard]] Rect layout(double contentHeight, bool repositionX, double currentX);

    // The height to lay out with at opening, from the first measurement.
    [[nodiscard]] double openingHeight(double measured) const {
        return measured > trustedMeasurement ? measured : m_lastMeasuredHeight;
    }

    // Whether a frame is worth setting: some edge moves by more than half a point.
    [[nodiscard]] static bool differs(const Rect& a, const Rect& b);

    [[nodiscard]] double pinnedY() const { return m_pinnedY; }
    [[nodiscard]] double maxHeight() const { return m_maxHeight; }
    [[nodiscard]] double lastMeasuredHeight() const { return m_lastMeasuredHeight; }
    [[nodiscard]] bool opensUpward() const { return m_upward; }

  private:
    Rect m_visible{0, 0, 1440, 900};
    std::optional<Rect> m_icon;
    bool m_upward = false;
    double m_pinnedY = 0;  // the top edge, or the bottom edge when opening upward
    double m_maxHeight = initialMaximum;
    double m_lastMeasuredHeight = firstHeight;
};

}  // namespace taluvar
