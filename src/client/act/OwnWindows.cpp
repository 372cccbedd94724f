#include "client/act/OwnWindows.h"

#include <mutex>

namespace taluvar {

namespace {

struct Registry {
    std::mutex lock;
    OwnWindows::Snapshot state;
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

void OwnWindows::set(int64_t windowNumber, bool ignoresMouseEvents) {
    if (windowNumber < 1) return;
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    if (ignoresMouseEvents) {
        r.state.clickThrough.insert(windowNumber);
    } else {
        r.state.clickThrough.erase(windowNumber);
    }
}

void OwnWindows::setTakingClicks(std::vector<Rect> areas) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    r.state.takingClicks = std::move(areas);
}

void OwnWindows::setOverlay(int64_t windowNumber, bool overlay) {
    if (windowNumber < 1) return;
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    if (overlay) {
        r.state.overlays.insert(windowNumber);
    } else {
        r.state.overlays.erase(windowNumber);
    }
}

void OwnWindows::setDrawn(std::vector<Rect> areas) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    r.state.drawn = std::move(areas);
}

OwnWindows::Snapshot OwnWindows::snapshot() {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    return r.state;
}

}  // namespace taluvar
