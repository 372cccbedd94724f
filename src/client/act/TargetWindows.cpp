#include "client/act/TargetWindows.h"

namespace taluvar {

std::vector<StackedWindow> TargetWindows::clickStack(const std::vector<WindowInfo>& windows, int32_t target,
                                                     int32_t own, const std::set<int64_t>& ownClickThrough,
                                                     const std::vector<Rect>& ownTakingClicks) {
    std::vector<StackedWindow> stack;
    stack.reserve(ownTakingClicks.size() + windows.size());
    for (const Rect& r : ownTakingClicks) {
        stack.push_back(StackedWindow{r.minX(), r.minY(), r.width(), r.height(), false, "Noravel"});
    }
    for (const WindowInfo& w : windows) {
        if (!w.bounds || !w.onScreen) continue;
        // "Not above 0" also leaves out an alpha that is not a number.
        if (w.alpha && !(*w.alpha > 0)) continue;
        if (w.ownerPid && *w.ownerPid == own && w.number && ownClickThrough.count(*w.number) > 0) continue;
        // A window reported with a negative size still covers its area.
        const Rect& b = *w.bounds;
        bool isTarget = w.ownerPid && *w.ownerPid == target && *w.ownerPid != own;
        stack.push_back(StackedWindow{b.minX(), b.minY(), b.width(), b.height(), isTarget, w.ownerName});
    }
    return stack;
}

ExecOutcome TargetWindows::offTarget(const std::string& app, const std::optional<StackedWindow>& blocker) {
    if (!blocker) {
        return ExecOutcome::failed(ExecErrorCode::offTargetWindow,
                                   "that point is not on a visible part of " + app +
                                       "'s windows (a gap or the border around them); aim inside a visible "
                                       "part of the app");
    }
    std::string note = blocker->owner && !blocker->owner->empty() ? "Blocked by " + *blocker->owner
                                                                  : std::string("Blocked by another window");
    return ExecOutcome::failed(ExecErrorCode::offTargetWindow, "blocked by another app's window")
        .withNote(std::move(note));
}

std::optional<std::vector<StackedWindow>> TargetWindows::windowStack(
    const std::optional<std::string>& targetApp, Apps& apps, WindowList& windows, int32_t ownPid,
    const OwnWindows& own) {
    if (!targetApp) return std::nullopt;
    auto app = apps.find(*targetApp);
    if (!app) return std::nullopt;
    auto list = windows.onScreenWindows();
    if (!list.ok()) return std::vector<StackedWindow>{};
    OwnWindows::Snapshot now = own.snapshot();
    return clickStack(list.value(), app->pid, ownPid, now.clickThrough, now.takingClicks);
}

}  // namespace taluvar
