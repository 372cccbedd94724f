#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/wire/DisplayGeometry.h"
#include "core/wire/FrameMeta.h"
#include "core/wire/Mapping.h"

namespace taluvar {

// One frame handed out by the screen capturer.
struct CapturedFrame {
    std::vector<uint8_t> jpeg;
    uint32_t seq = 0;
    double ts = 0;  // session-clock seconds
    int64_t width = 0;
    int64_t height = 0;
    DisplayGeometry display;                          // the region the frame shows
    std::optional<std::vector<int64_t>> changedRect;  // empty on a heartbeat frame
    bool cropped = false;
    std::optional<int64_t> windows;

    [[nodiscard]] Mapping mapping() const {
        return Mapping(std::max<int64_t>(width, 1), std::max<int64_t>(height, 1), display);
    }

    [[nodiscard]] FrameMeta meta() const {
        std::optional<std::vector<double>> region;
        if (cropped) region = std::vector<double>{display.x, display.y, display.widthPt, display.heightPt};
        return FrameMeta(seq, width, height, display.id, display.scale, changedRect, region, windows);
    }
};

}  // namespace taluvar
