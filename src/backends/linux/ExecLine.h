#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/platform/PlatformResult.h"

namespace taluvar::linux_backend {

// What an Exec line's field codes stand for. Launches never pass files or
// addresses, so %f %F %u %U always expand to nothing.
struct ExecContext {
    std::string name;       // %c
    std::string icon;       // %i, as "--icon" and the icon when set
    std::string entryPath;  // %k
};

// An entry's Exec value (string escapes already undone) as an argument
// vector, by the Desktop Entry quoting and field-code rules.
[[nodiscard]] PlatformResult<std::vector<std::string>> parseExecLine(std::string_view exec,
                                                                     const ExecContext& context);

}  // namespace taluvar::linux_backend
