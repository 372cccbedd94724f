#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "backends/x11/X11Connection.h"
#include "client/platform/OverlaySurfaces.h"

namespace taluvar {

// The overlay's window-system needs on X11, on a connection of its own: the
// XFixes input shape for click-through, the X Shape bounding region for a
// panel without a compositor, the owner of _NET_WM_CM_S<n> for whether one
// runs, and the input focus for the confirm pill's keys.
class X11OverlaySurfaces final : public OverlaySurfaces {
  public:
    [[nodiscard]] static PlatformResult<std::shared_ptr<X11OverlaySurfaces>> create(
        std::optional<std::string> displayName = std::nullopt);

    PlatformStatus setInputArea(int64_t window, const std::vector<Rect>& area) override;
    PlatformStatus setShownArea(int64_t window, const std::optional<std::vector<Rect>>& area) override;
    PlatformResult<bool> compositorRunning() override;
    PlatformStatus takeKeyboard(int64_t window) override;
    PlatformStatus returnKeyboard(int64_t window) override;

  private:
    explicit X11OverlaySurfaces(std::shared_ptr<X11Connection> conn);

    std::shared_ptr<X11Connection> m_conn;
    std::optional<bool> m_compositor;
    std::chrono::steady_clock::time_point m_compositorRead;
    std::optional<uint32_t> m_focusBefore;
};

}  // namespace taluvar
