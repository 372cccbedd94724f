#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "client/act/ExecOutcome.h"
#include "client/apps/Apps.h"
#include "client/platform/OwnWindows.h"
#include "client/platform/WindowList.h"
#include "core/safety/StackedWindow.h"
#include "core/wire/Geometry.h"

namespace taluvar {

// The window stack a bound drive session tests its pointer actions against,
// and the texts it refuses them with.
struct TargetWindows {
    // This application's click-taking overlay areas first, then the listed
    // windows front to back. Transparent windows and this application's
    // click-through windows are left out: neither takes a click.
    [[nodiscard]] static std::vector<StackedWindow> clickStack(const std::vector<WindowInfo>& windows,
                                                               int32_t target, int32_t own,
                                                               const std::set<int64_t>& ownClickThrough,
                                                               const std::vector<Rect>& ownTakingClicks);

    // The refusal, with a note for the user unless the point is in a gap.
    [[nodiscard]] static ExecOutcome offTarget(const std::string& app,
                                               const std::optional<StackedWindow>& blocker);

    // The stack as it is now, with this application's windows as `own` has
    // them now. Absent when there is no target or it is not running; empty
    // when the window list cannot be read, so that every pointer action is
    // refused rather than let through.
    [[nodiscard]] static std::optional<std::vector<StackedWindow>> windowStack(
        const std::optional<std::string>& targetApp, Apps& apps, WindowList& windows, int32_t ownPid,
        const OwnWindows& own);
};

}  // namespace taluvar
