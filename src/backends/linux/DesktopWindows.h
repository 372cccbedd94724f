#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "client/platform/PlatformResult.h"

namespace taluvar::linux_backend {

// The window-manager half of the workspace: which process owns the active
// window, and the polite requests to raise or close a process's windows. The
// X11 backend implements it with EWMH messages.
class DesktopWindows {
  public:
    virtual ~DesktopWindows() = default;
    virtual std::optional<int32_t> activeWindowPid() = 0;
    virtual PlatformStatus activate(int32_t pid) = 0;
    // Asks each top-level window of the process to close.
    virtual PlatformStatus close(int32_t pid) = 0;
    // Calls back, on any thread, with the owner of each newly active window.
    virtual void watchActiveWindow(std::function<void(int32_t pid)> onChange) = 0;
    // Calls back, on any thread, with each process that shows its first
    // top-level window, whether or not it becomes active.
    virtual void watchNewWindows(std::function<void(int32_t pid)> onNew) = 0;
};

}  // namespace taluvar::linux_backend
