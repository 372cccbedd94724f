#pragma once

#include <string>
#include <string_view>

namespace taluvar::linux_backend {

// What the role mapping needs to know about an element besides its AT-SPI role.
struct AtspiRoleContext {
    bool multiLine = false;
    bool parentIsMenuBar = false;
    bool topLevel = false;  // a direct child of the application
};

// The designed "AX…" role for an AT-SPI role number (AtspiRole). One table for
// every element; roles without a counterpart read as "AXUnknown".
[[nodiscard]] std::string axRoleFor(int atspiRole, const AtspiRoleContext& context = {});

// The designed action name for an AT-SPI action name of an element with the
// given AX role; names without a counterpart pass through unchanged.
[[nodiscard]] std::string axActionFor(std::string_view atspiAction, std::string_view axRole);

}  // namespace taluvar::linux_backend
