#pragma once

#include <memory>

#include "backends/linux/AtspiWorker.h"
#include "client/platform/AccessibilityTree.h"

namespace taluvar::linux_backend {

// The accessibility tree of the desktop session through AT-SPI2, read on the worker.
[[nodiscard]] std::shared_ptr<AccessibilityTree> makeAtspiAccessibility(std::shared_ptr<AtspiWorker> worker);

}  // namespace taluvar::linux_backend
