#pragma once

#include "companion/model/AccessibilityOptions.h"
#include "companion/model/AppearanceSource.h"

namespace taluvar {

// What every shared control draws with: the accent and appearance behind the
// colour tokens, and the display options behind the motion tokens. Both must
// outlive the controls; they are read at each paint, never kept.
struct KitContext {
    const AppearanceSource* appearance = nullptr;
    const AccessibilityOptions* options = nullptr;
};

}  // namespace taluvar
