#pragma once

#include <memory>

#include "backends/x11/X11Connection.h"
#include "client/platform/DisplaySource.h"

namespace taluvar {

// Displays are the RandR monitors, the primary one first, each named by its
// monitor name atom; a server without monitors shows the whole root as one.
// Root pixels are the global screen points.
class X11DisplaySource final : public DisplaySource {
  public:
    explicit X11DisplaySource(std::shared_ptr<X11Connection> conn);

    PlatformResult<std::vector<uint32_t>> activeDisplays() override;
    PlatformResult<uint32_t> mainDisplay() override;
    PlatformResult<Rect> bounds(uint32_t displayId) override;
    std::optional<DisplayMode> currentMode(uint32_t displayId) override;
    PlatformResult<Point> pointerLocation() override;

  private:
    struct Monitor {
        uint32_t id;
        Rect bounds;
    };
    PlatformResult<std::vector<Monitor>> monitors();

    std::shared_ptr<X11Connection> m_conn;
};

}  // namespace taluvar
