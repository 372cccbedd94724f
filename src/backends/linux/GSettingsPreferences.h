#pragma once

#include <memory>
#include <optional>
#include <string>

#include "client/platform/DesktopPreferences.h"

namespace taluvar::linux_backend {

// The desktop's preferences from GSettings where its schemas are installed:
// reduce motion is org.gnome.desktop.interface enable-animations set to false,
// increase contrast is org.gnome.desktop.a11y.interface high-contrast. A key
// whose schema is missing reads as false. `schemaFolder` names another folder
// of compiled schemas to look in first (tests bring their own).
[[nodiscard]] std::shared_ptr<DesktopPreferences> makeGSettingsPreferences(
    std::optional<std::string> schemaFolder = std::nullopt);

}  // namespace taluvar::linux_backend
