#include "app/shell/PanelPlacement.h"

#include <algorithm>
#include <cmath>

namespace taluvar {

void PanelPlacement::open(const Rect& visible, const std::optional<Rect>& icon) {
    m_visible = visible;
    m_icon = icon;
    m_upward = icon && icon->midY() > visible.midY();
    if (m_upward) {
        m_pinnedY = std::max(visible.minY() + 4, std::min(visible.maxY() - 4, icon->minY() - 6));
        m_maxHeight = std::max(m_pinnedY - visible.minY() - 12, smallestMaximum);
    } else {
        double iconBottom = icon ? icon->maxY() : visible.minY();
        m_pinnedY = std::max(visible.minY() + 4, iconBottom + 6);
        m_maxHeight = std::max(visible.maxY() - m_pinnedY - 12, smallestMaximum);
    }
}

Rect PanelPlacement::layout(double contentHeight, bool repositionX, double currentX) {
    const Rect& v = m_visible;
    double h = std::min(m_maxHeight, std::max(contentHeight, minimumHeight));
    m_lastMeasuredHeight = h;

    double x = currentX;
    if (repositionX) {
        double mid = m_icon ? m_icon->midX() : v.maxX() - width / 2 - 12;
        x = std::min(std::max(mid - width / 2, v.minX() + 8), v.maxX() - width - 8);
    }

    double y = 0;
    double height = 0;
    if (m_upward) {
        double bottom = std::min(m_pinnedY, v.maxY() - 4);
        double top = std::max(bottom - h, v.minY() + 8);
        height = std::min(h, std::max(bottom - top, smallestHeight));
        y = top;
    } else {
        double top = std::max(m_pinnedY, v.minY() + 4);
        double bottom = std::min(top + h, v.maxY() - 8);
        height = std::min(h, std::max(bottom - top, smallestHeight));
        // Short of room the panel keeps its bottom margin and reaches above the pinned edge.
        y = bottom - height;
    }
    return Rect(std::round(x), std::round(y), width, std::round(height));
}

bool PanelPlacement::differs(const Rect& a, const Rect& b) {
    return std::abs(a.origin.x - b.origin.x) > 0.5 || std::abs(a.origin.y - b.origin.y) > 0.5 ||
           std::abs(a.size.width - b.size.width) > 0.5 || std::abs(a.size.height - b.size.height) > 0.5;
}

}  // namespace taluvar
