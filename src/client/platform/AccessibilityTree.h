#pragma once

#include <cstdint>

#include "client/platform/AccessibleElement.h"

namespace taluvar {

// Entry points into the accessibility interface.
class AccessibilityTree {
  public:
    virtual ~AccessibilityTree() = default;
    // The application element of a process; absent when it has none.
    virtual PlatformResult<AccessibleElementPtr> application(int32_t pid) = 0;
    virtual PlatformResult<AccessibleElementPtr> systemWide() = 0;
    // Whether this process may use the interface; with prompt the user may be
    // asked to enable it.
    [[nodiscard]] virtual bool isTrusted(bool prompt) = 0;
};

}  // namespace taluvar
