#pragma once

#include <cstdint>
#include <optional>

#include "client/platform/DisplaySource.h"

class QScreen;

namespace taluvar {

// Between the platform's displays and Qt's screens, which name the same
// monitors by their frames.
struct DisplayScreens {
    // The first of Qt's screens whose frame is the display's; none when no screen has it.
    [[nodiscard]] static QScreen* screen(DisplaySource& displays, uint32_t displayID);
    // The first display whose frame is the screen's; none when no display has it.
    [[nodiscard]] static std::optional<uint32_t> display(DisplaySource& displays, const QScreen& screen);
};

}  // namespace taluvar
