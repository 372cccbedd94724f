#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "client/platform/PlatformResult.h"
#include "core/wire/Geometry.h"

namespace taluvar {

// The pixel and point widths of a display's current mode.
struct DisplayMode {
    double pixelWidth = 0;
    double pointWidth = 0;
    friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

// The display arrangement and the pointer, read afresh on every call.
class DisplaySource {
  public:
    virtual ~DisplaySource() = default;
    // Active displays in the order the system lists them.
    virtual PlatformResult<std::vector<uint32_t>> activeDisplays() = 0;
    virtual PlatformResult<uint32_t> mainDisplay() = 0;
    // Global frame in points; top-left of the main display is the origin.
    virtual PlatformResult<Rect> bounds(uint32_t displayId) = 0;
    // Absent when the display has no readable current mode.
    virtual std::optional<DisplayMode> currentMode(uint32_t displayId) = 0;
    virtual PlatformResult<Point> pointerLocation() = 0;
};

}  // namespace taluvar
