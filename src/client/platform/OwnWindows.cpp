#include "client/platform/OwnWindows.h"

namespace taluvar {

void OwnWindows::set(int64_t windowNumber, bool ignoresMouseEvents) {
    if (windowNumber < 1) return;
    std::lock_guard guard(m_lock);
    if (ignoresMouseEvents) {
        m_state.clickThrough.insert(windowNumber);
    } else {
        m_state.clickThrough.erase(windowNumber);
    }
}

void OwnWindows::setTakingClicks(std::vector<Rect> areas) {
    std::lock_guard guard(m_lock);
    m_state.takingClicks = std::move(areas);
}

void OwnWindows::setOverlay(int64_t windowNumber, bool overlay) {
    if (windowNumber < 1) return;
    std::lock_guard guard(m_lock);
    if (overlay)
        m_state.overlays.insert(windowNumber);
    else
        m_state.overlays.erase(windowNumber);
}

void OwnWindows::setDrawn(std::vector<Rect> areas) {
    std::lock_guard guard(m_lock);
    m_state.drawn = std::move(areas);
}

OwnWindows::Snapshot OwnWindows::snapshot() const {
    std::lock_guard guard(m_lock);
    return m_state;
}

}  // namespace taluvar
