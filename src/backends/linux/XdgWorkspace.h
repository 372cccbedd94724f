#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/linux/DesktopWindows.h"
#include "client/platform/WindowList.h"
#include "client/platform/Workspace.h"
#include "client/runtime/MainThreadDispatcher.h"

namespace taluvar::linux_backend {

// The XDG folders the workspace reads.
struct XdgPaths {
    std::string home;
    std::string dataHome;                 // XDG_DATA_HOME
    std::vector<std::string> dataDirs;    // XDG_DATA_DIRS
    std::string configHome;               // XDG_CONFIG_HOME
    std::vector<std::string> configDirs;  // XDG_CONFIG_DIRS

    [[nodiscard]] static XdgPaths fromEnvironment();
};

// How long an opener (xdg-open, a settings application) may take to say it
// failed; one still running after that is taken to have worked.
inline constexpr int openerReportTimeoutMs = 4000;

// Installed applications are .desktop entries of the XDG data folders; a
// running application is a process owning a top-level window, matched to its
// entry; opening goes through xdg-open or the entry's own Exec line.
[[nodiscard]] std::shared_ptr<Workspace> makeXdgWorkspace(XdgPaths paths, std::shared_ptr<WindowList> windows,
                                                          std::shared_ptr<DesktopWindows> desktop,
                                                          std::shared_ptr<MainThreadDispatcher> mainThread);

}  // namespace taluvar::linux_backend
