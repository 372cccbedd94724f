#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/apps/Apps.h"
#include "client/platform/ScreenSource.h"
#include "client/platform/WindowList.h"
#include "client/platform/Workspace.h"
#include "core/wire/DisplayGeometry.h"
#include "core/wire/Geometry.h"

namespace taluvar {

// The capturer's window functions, shared with the accessibility search:
// finding the target application and listing its windows.
struct CaptureWindows {
    // Never asks the user.
    [[nodiscard]] static bool hasPermission(ScreenSource& screen);
    // A text that reads wholly as a 32-bit decimal integer is a process id and
    // only that; anything else is a name.
    [[nodiscard]] static std::optional<RunningApp> targetProcess(std::string_view target,
                                                                 Workspace& workspace, Apps& apps);
    // The process's on-screen ordinary windows, front to back; empty when the list cannot be read.
    [[nodiscard]] static std::vector<Rect> windowBounds(int32_t pid, WindowList& windows);
    // The application of pid in the content, when it shows an ordinary window on screen.
    [[nodiscard]] static std::optional<ShareableApp> capturableApp(int32_t pid,
                                                                   const ShareableContent& content);
    // The region around the process's on-screen windows, padded and kept on the display.
    [[nodiscard]] static std::optional<DisplayGeometry> appRegion(int32_t pid, const DisplayGeometry& display,
                                                                  double pad, WindowList& windows);
    // "0,25 1512x957pt"
    [[nodiscard]] static std::string describe(const Rect& r);
    // Every window of the process of at least 8 x 8 points, shown or not, for logs; "?" without a list.
    [[nodiscard]] static std::string regionWindows(int32_t pid, WindowList& windows);
};

}  // namespace taluvar
