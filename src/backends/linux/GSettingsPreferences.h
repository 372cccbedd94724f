#pragma once

#include <memory>

#include "client/platform/DesktopPreferences.h"

namespace taluvar::linux_backend {

// The desktop's preferences from GSettings where its schemas are installed:
// reduce motion is org.gnome.desktop.interface enable-animations set to false,
// increase contrast is org.gnome.desktop.a11y.interface high-contrast. A key
// whose schema is missing reads as false.
[[nodiscard]] std::shared_ptr<DesktopPreferences> makeGSettingsPreferences();

}  // namespace taluvar::linux_backend
