#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "client/session/SessionOverlay.h"
#include "core/wire/Mapping.h"
#include "core/wire/StatusRecords.h"

namespace taluvar {

// Turns the brain's ink requests into the buddy's marks, and keeps their
// number bounded however many the brain sends.
struct InkMarks {
    static constexpr size_t maxMarks = 64;

    // The mark's area in screenshot pixels: "x" and "y" (0 without), "w" (else
    // 2 r, 20 for an "r" that is no number, 40 without "r"), "h" (else the
    // width). Absent when a parameter holds a number that is not finite.
    [[nodiscard]] static std::optional<Rect> pixelRect(const InkDraw& draw);
    // The pixel area in global points, from its first corner to its second in
    // whatever order they lie; absent for an area that cannot be drawn.
    [[nodiscard]] static std::optional<Rect> globalRect(const InkDraw& draw, const Mapping& mapping);
    // The buddy's list after adding one mark: the newest maxMarks, oldest first.
    [[nodiscard]] static std::vector<SessionOverlay::Ink> appended(std::vector<SessionOverlay::Ink> marks,
                                                                   SessionOverlay::Ink mark);
};

}  // namespace taluvar
