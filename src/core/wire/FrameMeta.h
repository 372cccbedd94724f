#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/wire/Codec.h"

namespace taluvar {

// The description that follows each JPEG media frame, paired with it by `seq`.
struct FrameMeta {
    uint32_t seq = 0;
    int64_t width = 0;
    int64_t height = 0;
    uint32_t display = 0;
    double scale = 1;
    // x, y, width, height in frame pixels; empty for a heartbeat frame.
    std::optional<std::vector<int64_t>> changed_rect;
    // x, y, width, height in global points, only for a cropped region.
    std::optional<std::vector<double>> region;
    // Target windows drawn into the frame, only while a target is captured.
    std::optional<int64_t> windows;

    FrameMeta() = default;
    FrameMeta(uint32_t seqNumber, int64_t widthPx, int64_t heightPx, uint32_t displayID, double displayScale,
              std::optional<std::vector<int64_t>> changedRect = std::nullopt,
              std::optional<std::vector<double>> capturedRegion = std::nullopt,
              std::optional<int64_t> windowCount = std::nullopt)
        : seq(seqNumber),
          width(widthPx),
          height(heightPx),
          display(displayID),
          scale(displayScale),
          changed_rect(std::move(changedRect)),
          region(std::move(capturedRegion)),
          windows(windowCount) {}

    static constexpr auto jsonFields() {
        return std::tuple{codec::field("seq", &FrameMeta::seq),
                          codec::field("width", &FrameMeta::width),
                          codec::field("height", &FrameMeta::height),
                          codec::field("display", &FrameMeta::display),
                          codec::field("scale", &FrameMeta::scale),
                          codec::field("changed_rect", &FrameMeta::changed_rect),
                          codec::field("region", &FrameMeta::region),
                          codec::field("windows", &FrameMeta::windows)};
    }
    friend bool operator==(const FrameMeta&, const FrameMeta&) = default;
};

}  // namespace taluvar
