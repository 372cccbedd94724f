#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "core/wire/Geometry.h"

namespace taluvar {

// This application's own windows as hit testing needs them: which are
// click-through right now, and which areas of the click-through overlay take
// clicks. The overlay writes it on the main thread; the executor reads it on
// its queue.
struct OwnWindows {
    struct Snapshot {
        std::set<int64_t> clickThrough;
        std::vector<Rect> takingClicks;  // global screen points
        // Windows that cover a whole display but show only what they draw,
        // and the areas they draw in (global screen points).
        std::set<int64_t> overlays;
        std::vector<Rect> drawn;
    };

    // Window numbers below 1 are ignored.
    static void set(int64_t windowNumber, bool ignoresMouseEvents);
    static void setTakingClicks(std::vector<Rect> areas);
    // Marks a window as an overlay or no longer one; numbers below 1 are ignored.
    static void setOverlay(int64_t windowNumber, bool overlay);
    static void setDrawn(std::vector<Rect> areas);
    // Both values as they were at one moment.
    [[nodiscard]] static Snapshot snapshot();
};

}  // namespace taluvar
