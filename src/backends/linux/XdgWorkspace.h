#pragma once

#include <memory>

#include "backends/linux/DesktopWindows.h"
#include "client/platform/WindowList.h"
#include "client/platform/Workspace.h"
#include "client/runtime/MainThreadDispatcher.h"

namespace taluvar::linux_backend {

// How long an opener (xdg-open, a settings application) may take to say it
// failed; one still running after that is taken to have worked.
inline constexpr int openerReportTimeoutMs = 4000;

// Installed applications are the desktop entries GIO finds in the XDG data
// folders of this process's environment; a running application is a process
// owning a top-level window, matched to its entry; addresses and folders open
// through xdg-open, entries launch through GIO without any address.
[[nodiscard]] std::shared_ptr<Workspace> makeXdgWorkspace(std::shared_ptr<WindowList> windows,
                                                          std::shared_ptr<DesktopWindows> desktop,
                                                          std::shared_ptr<MainThreadDispatcher> mainThread);

}  // namespace taluvar::linux_backend
