#include "core/safety/CaptureSource.h"

#include <algorithm>
#include <cmath>

namespace taluvar {

namespace {

// The points of the plan's events that must land on the target, in order.
template <typename Visit>
std::optional<Point> firstOffTarget(const std::vector<OSEvent>& events, Point pointer, Visit onTarget) {
    bool pressedInPlan = false;
    for (const OSEvent& e : events) {
        bool positioned = e.x && e.y;
        std::optional<Point> point;
        switch (e.kind) {
            case OSEvent::Kind::mouseDown:
                point = positioned ? Point{*e.x, *e.y} : pointer;
                break;
            case OSEvent::Kind::mouseUp:
            case OSEvent::Kind::scroll:
                if (positioned) point = Point{*e.x, *e.y};
                break;
            case OSEvent::Kind::mouseDrag:
                // A drag after this plan's own press is the path of a drag command, whose
                // ends are tested; without one the button was held by an earlier command
                // and the drag itself would carry it off the target.
                if (positioned && !pressedInPlan) point = Point{*e.x, *e.y};
                break;
            default:
                break;
        }
        if (e.kind == OSEvent::Kind::mouseDown) pressedInPlan = true;
        if (point && !onTarget(*point)) return point;
    }
    return std::nullopt;
}

const StackedWindow* frontWindowAt(const std::vector<StackedWindow>& stack, Point p) {
    for (const StackedWindow& w : stack)
        if (w.contains(p.x, p.y)) return &w;
    return nullptr;
}

}  // namespace

std::string_view CaptureSource::rawValue() const {
    switch (m_value) {
        case display:
            return "display";
        case targetApp:
            return "target-app";
        case refuse:
            return "refuse";
    }
    return "display";
}

std::optional<CaptureSource> CaptureSource::fromRawValue(std::string_view raw) {
    if (raw == "display") return CaptureSource(display);
    if (raw == "target-app") return CaptureSource(targetApp);
    if (raw == "refuse") return CaptureSource(refuse);
    return std::nullopt;
}

CaptureSource CaptureSource::choose(const std::optional<std::string>& targetApp, bool appCapturable) {
    if (!targetApp) return display;
    return appCapturable ? CaptureSource::targetApp : CaptureSource::refuse;
}

bool CaptureSource::capturable(int32_t pid, const std::vector<Window>& windows) {
    return std::any_of(windows.begin(), windows.end(),
                       [&](const Window& w) { return w.pid == pid && w.onScreen && w.layer == 0; });
}

std::optional<DisplayGeometry> CaptureSource::cropRegion(const std::vector<Rect>& windows,
                                                         const DisplayGeometry& display, double pad) {
    bool any = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const Rect& r : windows) {
        if (r.size.width < 8 || r.size.height < 8) continue;
        double x0 = r.origin.x, y0 = r.origin.y;
        double x1 = x0 + r.size.width, y1 = y0 + r.size.height;
        if (!any) {
            minX = x0, minY = y0, maxX = x1, maxY = y1;
            any = true;
        } else {
            minX = std::min(minX, x0), minY = std::min(minY, y0);
            maxX = std::max(maxX, x1), maxY = std::max(maxY, y1);
        }
    }
    if (!any) return std::nullopt;
    double left = std::max(std::floor(minX - pad), display.x);
    double top = std::max(std::floor(minY - pad), display.y);
    double right = std::min(std::ceil(maxX + pad), display.x + display.widthPt);
    double width = right - left;
    if (!(width >= 16)) return std::nullopt;
    double bottom = std::min(std::ceil(maxY + pad), display.y + display.heightPt);
    double height = bottom - top;
    if (!(height >= 16)) return std::nullopt;
    return DisplayGeometry{display.id, left, top, width, height, display.scale};
}

std::vector<std::array<int64_t, 4>> CaptureSource::maskRects(const std::vector<Rect>& windows,
                                                             const Mapping& mapping) {
    const DisplayGeometry& d = mapping.display;
    auto shotW = static_cast<double>(mapping.shotW);
    auto shotH = static_cast<double>(mapping.shotH);
    double rx = shotW / d.widthPt;
    double ry = shotH / d.heightPt;
    std::vector<std::array<int64_t, 4>> out;
    for (const Rect& r : windows) {
        double left = std::max(r.origin.x, d.x);
        double right = std::min(r.origin.x + r.size.width, d.x + d.widthPt);
        double top = std::max(r.origin.y, d.y);
        double bottom = std::min(r.origin.y + r.size.height, d.y + d.heightPt);
        if (!(left < right && top < bottom)) continue;
        double px = std::floor((left - d.x) * rx);
        double py = std::floor((top - d.y) * ry);
        double pw = std::min(shotW - px, std::ceil((right - left) * rx));
        double ph = std::min(shotH - py, std::ceil((bottom - top) * ry));
        if (pw > 0 && ph > 0)
            out.push_back({static_cast<int64_t>(px), static_cast<int64_t>(py), static_cast<int64_t>(pw),
                           static_cast<int64_t>(ph)});
    }
    return out;
}

std::optional<CaptureSource::Hit> CaptureSource::offTarget(const std::vector<OSEvent>& events,
                                                           const std::vector<StackedWindow>& stack,
                                                           Point pointer) {
    auto point = firstOffTarget(events, pointer, [&](Point p) {
        const StackedWindow* front = frontWindowAt(stack, p);
        return front && front->isTarget;
    });
    if (!point) return std::nullopt;
    const StackedWindow* front = frontWindowAt(stack, *point);
    return Hit{*point, front ? std::optional<StackedWindow>(*front) : std::nullopt};
}

std::optional<Point> CaptureSource::offWindow(const std::vector<OSEvent>& events,
                                              const std::vector<StackedWindow>& stack, Point pointer) {
    auto hit = offTarget(events, stack, pointer);
    if (!hit) return std::nullopt;
    return hit->point;
}

std::optional<Point> CaptureSource::offWindow(const std::vector<OSEvent>& events,
                                              const std::vector<Rect>& windows, Point pointer) {
    return firstOffTarget(events, pointer, [&](Point p) {
        return std::any_of(windows.begin(), windows.end(), [&](const Rect& r) {
            return StackedWindow{r.origin.x, r.origin.y, r.size.width, r.size.height, true, std::nullopt}
                .contains(p.x, p.y);
        });
    });
}

}  // namespace taluvar
