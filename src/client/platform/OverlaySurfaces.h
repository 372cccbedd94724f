#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "client/platform/PlatformResult.h"
#include "core/wire/Geometry.h"

namespace taluvar {

// What the overlay needs of the window system beyond ordinary windows: which
// part of a click-through panel takes the pointer, which part of it shows,
// whether a compositor blends translucent windows, and the keyboard for a
// panel that never takes focus by itself. Windows are the panels' native ids;
// areas are in the window's own pixels. Main thread only.
class OverlaySurfaces {
  public:
    virtual ~OverlaySurfaces() = default;

    // The parts of the window that take pointer input; empty: none, every
    // click goes through to the windows below.
    virtual PlatformStatus setInputArea(int64_t window, const std::vector<Rect>& area) = 0;
    // The parts of the window that show; none: all of it.
    virtual PlatformStatus setShownArea(int64_t window, const std::optional<std::vector<Rect>>& area) = 0;
    // Whether a compositing manager runs on the screen. May be up to a second old.
    virtual PlatformResult<bool> compositorRunning() = 0;
    // Gives the window the keyboard, remembering which window had it.
    virtual PlatformStatus takeKeyboard(int64_t window) = 0;
    // Gives the keyboard back to that window, if `window` still has it.
    virtual PlatformStatus returnKeyboard(int64_t window) = 0;
};

}  // namespace taluvar
