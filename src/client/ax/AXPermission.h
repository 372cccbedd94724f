#pragma once

#include "client/platform/AccessibilityTree.h"

namespace taluvar {

// Whether this process may use the accessibility interface.
namespace AXPermission {

[[nodiscard]] bool trusted(AccessibilityTree& tree);
// With prompt the platform may ask the user to grant access; without it never.
[[nodiscard]] bool check(AccessibilityTree& tree, bool prompt);

}  // namespace AXPermission

}  // namespace taluvar
