#pragma once

#include <optional>
#include <string_view>

namespace taluvar {

// How much a diagnostic line matters, least first.
enum class LogLevel {
    debug,    // detail for whoever is chasing a fault; hidden unless asked for
    info,     // what happened
    warning,  // something failed or was dropped
};

[[nodiscard]] std::string_view logLevelName(LogLevel level);
// The level of that name, or nullopt.
[[nodiscard]] std::optional<LogLevel> logLevelNamed(std::string_view name);

}  // namespace taluvar
