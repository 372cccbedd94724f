#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <vector>

#include "core/wire/Geometry.h"

namespace taluvar {

// This application's own windows as hit testing and capture need them: which
// are click-through right now, and which areas of the click-through overlay
// take clicks. The application owns one and hands it to the capturer, the
// executor and the target-window test; the overlay writes it on the main
// thread, they read it on their queues.
class OwnWindows {
  public:
    struct Snapshot {
        std::set<int64_t> clickThrough;
        std::vector<Rect> takingClicks;  // global screen points
        // Windows that cover a whole display but show only what they draw,
        // and the areas they draw in (global screen points).
        std::set<int64_t> overlays;
        std::vector<Rect> drawn;
    };

    // Window numbers below 1 are ignored.
    void set(int64_t windowNumber, bool ignoresMouseEvents);
    void setTakingClicks(std::vector<Rect> areas);
    // Marks a window as an overlay or no longer one; numbers below 1 are ignored.
    void setOverlay(int64_t windowNumber, bool overlay);
    // The areas the overlay draws on, in global screen points.
    void setDrawn(std::vector<Rect> areas);
    // Both values as they were at one moment.
    [[nodiscard]] Snapshot snapshot() const;

  private:
    mutable std::mutex m_lock;
    Snapshot m_state;
};

}  // namespace taluvar
