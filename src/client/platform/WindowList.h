#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/platform/PlatformResult.h"
#include "core/wire/Geometry.h"

namespace taluvar {

// One window as the window system lists it. Entries the system could not
// supply are absent, so callers can apply their own rules for missing data.
struct WindowInfo {
    std::optional<int64_t> number;    // the window's id
    std::optional<int32_t> ownerPid;  // owning process
    std::optional<std::string> ownerName;
    std::optional<Rect> bounds;    // global screen points
    std::optional<int64_t> layer;  // 0 for ordinary application windows
    std::optional<double> alpha;   // 0 fully transparent .. 1 opaque
    bool onScreen = true;

    friend bool operator==(const WindowInfo&, const WindowInfo&) = default;
};

// The window system's list of top-level windows, front-most first, without
// desktop elements (the root or desktop background window).
class WindowList {
  public:
    virtual ~WindowList() = default;
    // Windows currently shown on screen.
    virtual PlatformResult<std::vector<WindowInfo>> onScreenWindows() = 0;
    // Shown and hidden (minimised, unmapped) windows alike.
    virtual PlatformResult<std::vector<WindowInfo>> allWindows() = 0;
};

}  // namespace taluvar
