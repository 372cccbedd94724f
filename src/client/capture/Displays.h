#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "client/platform/DisplaySource.h"
#include "core/wire/DisplayGeometry.h"
#include "core/wire/Mapping.h"
#include "core/wire/SessionCreate.h"

namespace taluvar {

// The display arrangement as the system's own records: every display's
// global frame in points with its pixel scale, main display first. Reads the
// platform afresh on every call.
class Displays {
  public:
    explicit Displays(DisplaySource& source) : m_source(source) {}

    // Active displays, the main one first, the others in the system's order.
    [[nodiscard]] std::vector<DisplayGeometry> all();
    // A display whose bounds cannot be read has an empty frame.
    [[nodiscard]] DisplayGeometry geometry(uint32_t displayId);
    [[nodiscard]] DisplayGeometry main();
    // (0, 0) when the pointer cannot be read.
    [[nodiscard]] Point pointer();
    // The first display holding the point; right and bottom edges belong to the next one.
    [[nodiscard]] std::optional<DisplayGeometry> containing(Point p);
    // The same point with its origin at the main display's bottom-left corner.
    [[nodiscard]] Point toAppKit(Point p);

    [[nodiscard]] static DisplayInfo info(const DisplayGeometry& g);
    [[nodiscard]] static Mapping mapping(const DisplayGeometry& g, int64_t maxEdge);
    // Pixels per point of a mode; 1 without a mode or for a mode under one point wide.
    [[nodiscard]] static double scale(const std::optional<DisplayMode>& mode);

  private:
    DisplaySource& m_source;
};

}  // namespace taluvar
