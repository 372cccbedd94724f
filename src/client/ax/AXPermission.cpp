#include "client/ax/AXPermission.h"

namespace taluvar::AXPermission {

bool trusted(AccessibilityTree& tree) {
    return tree.isTrusted(false);
}

bool check(AccessibilityTree& tree, bool prompt) {
    return tree.isTrusted(prompt);
}

}  // namespace taluvar::AXPermission
