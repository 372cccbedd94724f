#include "client/capture/CaptureWindows.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "core/safety/CaptureSource.h"

namespace taluvar {

namespace {

std::string whole(double v) {
    return std::to_string(static_cast<int64_t>(std::trunc(v)));
}

// Shortest decimal text that reads back as the same double, with ".0" for whole numbers.
std::string shortest(double v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, ec == std::errc() ? end : buf);
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
}

}  // namespace

bool CaptureWindows::hasPermission(ScreenSource& screen) {
    return screen.hasPermission();
}

std::optional<ShareableApp> CaptureWindows::capturableApp(int32_t pid, const ShareableContent& content) {
    std::vector<CaptureSource::Window> windows;
    windows.reserve(content.windows.size());
    for (const ShareableWindow& w : content.windows) {
        if (w.ownerPid) windows.push_back({*w.ownerPid, w.onScreen, w.layer});
    }
    if (!CaptureSource::capturable(pid, windows)) return std::nullopt;
    for (const ShareableApp& a : content.apps) {
        if (a.pid == pid) return a;
    }
    return std::nullopt;
}

std::optional<DisplayGeometry> CaptureWindows::appRegion(int32_t pid, const DisplayGeometry& display,
                                                         double pad, WindowList& windows) {
    return CaptureSource::cropRegion(windowBounds(pid, windows), display, pad);
}

std::optional<RunningApp> CaptureWindows::targetProcess(std::string_view target, Workspace& workspace,
                                                        Apps& apps) {
    std::string_view body = target;
    bool negative = false;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    if (!body.empty() && body.find_first_not_of("0123456789") == std::string_view::npos) {
        int64_t magnitude = 0;
        auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), magnitude);
        if (ec == std::errc() && end == body.data() + body.size()) {
            int64_t value = negative ? -magnitude : magnitude;
            if (value >= INT32_MIN && value <= INT32_MAX)
                return workspace.runningApp(static_cast<int32_t>(value));
        }
    }
    return apps.find(target);
}

std::vector<Rect> CaptureWindows::windowBounds(int32_t pid, WindowList& windows) {
    std::vector<Rect> out;
    auto list = windows.onScreenWindows();
    if (!list.ok()) return out;
    for (const WindowInfo& w : list.value()) {
        if (!w.ownerPid || *w.ownerPid != pid || !w.layer || *w.layer != 0 || !w.bounds) continue;
        out.push_back(*w.bounds);
    }
    return out;
}

std::string CaptureWindows::describe(const Rect& r) {
    return whole(r.origin.x) + "," + whole(r.origin.y) + " " + whole(r.size.width) + "x" +
           whole(r.size.height) + "pt";
}

std::string CaptureWindows::regionWindows(int32_t pid, WindowList& windows) {
    auto list = windows.allWindows();
    if (!list.ok()) return "?";
    std::string out;
    for (const WindowInfo& w : list.value()) {
        if (!w.ownerPid || *w.ownerPid != pid || !w.bounds) continue;
        if (w.bounds->size.width < 8 || w.bounds->size.height < 8) continue;
        if (!out.empty()) out += ' ';
        out += "[layer " + std::to_string(w.layer.value_or(-1)) + " onscreen " +
               (w.onScreen ? "true" : "false") + " alpha " + shortest(w.alpha.value_or(1)) + " " +
               whole(w.bounds->origin.x) + "," + whole(w.bounds->origin.y) + " " +
               whole(w.bounds->size.width) + "x" + whole(w.bounds->size.height) + "]";
    }
    return out;
}

}  // namespace taluvar
