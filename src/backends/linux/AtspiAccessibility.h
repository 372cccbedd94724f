#pragma once

#include <memory>

#include "client/platform/AccessibilityTree.h"

namespace taluvar::linux_backend {

// The accessibility tree of the desktop session through AT-SPI2.
[[nodiscard]] std::shared_ptr<AccessibilityTree> makeAtspiAccessibility();

}  // namespace taluvar::linux_backend
