#include "client/capture/Displays.h"

#include <algorithm>

namespace taluvar {

double Displays::scale(const std::optional<DisplayMode>& mode) {
    if (!mode || mode->pointWidth < 1) return 1;
    return mode->pixelWidth / mode->pointWidth;
}

DisplayGeometry Displays::geometry(uint32_t displayId) {
    Rect bounds = m_source.bounds(displayId).valueOr(Rect());
    return DisplayGeometry{displayId,         bounds.origin.x,    bounds.origin.y,
                           bounds.size.width, bounds.size.height, scale(m_source.currentMode(displayId))};
}

std::vector<DisplayGeometry> Displays::all() {
    auto ids = m_source.activeDisplays();
    if (!ids.ok()) return {};
    std::vector<uint32_t> order = ids.value();
    if (auto mainId = m_source.mainDisplay(); mainId.ok()) {
        std::stable_partition(order.begin(), order.end(), [&](uint32_t id) { return id == mainId.value(); });
    }
    std::vector<DisplayGeometry> out;
    out.reserve(order.size());
    for (uint32_t id : order) out.push_back(geometry(id));
    return out;
}

DisplayGeometry Displays::main() {
    auto mainId = m_source.mainDisplay();
    return geometry(mainId.ok() ? mainId.value() : 0);
}

Point Displays::pointer() {
    return m_source.pointerLocation().valueOr(Point{0, 0});
}

std::optional<DisplayGeometry> Displays::containing(Point p) {
    for (const auto& d : all()) {
        if (d.contains(p.x, p.y)) return d;
    }
    return std::nullopt;
}

Point Displays::toAppKit(Point p) {
    return DisplayGeometry::quartzToAppKit(p.x, p.y, main().heightPt);
}

DisplayInfo Displays::info(const DisplayGeometry& g) {
    return DisplayInfo(g.id, g.widthPt, g.heightPt, g.scale, g.x, g.y);
}

Mapping Displays::mapping(const DisplayGeometry& g, int64_t maxEdge) {
    PixelSize size = Mapping::frameSize(g.widthPt, g.heightPt, g.scale, maxEdge);
    return Mapping(std::max<int64_t>(size.width, 1), std::max<int64_t>(size.height, 1), g);
}

}  // namespace taluvar
