#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace taluvar {

// What part of the system a diagnostic line comes from.
enum class LogCategory {
    session,   // the client session's own lines, written as the session words them
    runtime,   // queues, timers, the main-thread dispatcher
    platform,  // the platform backends and their factory
    brain,     // the brain process and its link
    app,       // the application, and the session's lines it passes on
    audio,     // voice playback and recording
    keychain,  // the secret store behind the API keys
};

inline constexpr size_t logCategoryCount = 7;

[[nodiscard]] std::string_view logCategoryName(LogCategory category);
// The category of that name, or nullopt.
[[nodiscard]] std::optional<LogCategory> logCategoryNamed(std::string_view name);

}  // namespace taluvar
