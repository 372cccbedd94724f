#pragma once

#include <memory>

#include "backends/x11/X11Connection.h"
#include "client/platform/ScreenSource.h"

namespace taluvar {

// Screen capture of the root window through MIT-SHM, with the pointer drawn
// in from XFixes. X11 cannot leave windows out of the image, so filters are
// left to the capturer's masking. Each stream grabs on a thread and a
// connection of its own. Samples are the screen's own pixels in shared memory
// lent to the receiver (as many images as the stream's queue depth); the
// capturer brings them to the stream's size.
class X11ScreenSource final : public ScreenSource {
  public:
    explicit X11ScreenSource(std::shared_ptr<X11Connection> conn);

    [[nodiscard]] bool hasPermission() override { return true; }
    PlatformResult<ShareableContent> shareableContent() override;
    PlatformResult<std::shared_ptr<ScreenStream>> startStream(
        const CaptureFilter& filter, const StreamConfig& config,
        std::function<void(const ScreenSample&)> onSample,
        std::function<void(const PlatformError&)> onStopped) override;
    // Steady-clock nanoseconds.
    [[nodiscard]] uint64_t hostTimeNow() override;

  private:
    std::shared_ptr<X11Connection> m_conn;
};

}  // namespace taluvar
