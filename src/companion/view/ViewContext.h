#pragma once

#include "companion/model/AccessibilityOptions.h"
#include "companion/model/AppearanceSource.h"

namespace taluvar {

// What every overlay view draws with. Both sources must outlive the views.
struct ViewContext {
    const AppearanceSource* appearance = nullptr;
    const AccessibilityOptions* options = nullptr;
    // Whether a compositor blends the overlay over the desktop. Without one a
    // panel shows exactly the pixels it draws, through its window shape, so
    // glows, shadows, rings and fades are left out and everything drawn is opaque.
    bool composited = true;
};

}  // namespace taluvar
