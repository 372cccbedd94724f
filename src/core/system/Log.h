#pragma once

#include <string>
#include <string_view>

namespace taluvar {

// What part of the system a diagnostic line comes from.
enum class LogCategory {
    session,   // the client session's own lines, written as the session words them
    runtime,   // queues, timers, the main-thread dispatcher
    platform,  // the platform backends and their factory
    brain,     // the brain process and its link
};

[[nodiscard]] std::string_view logCategoryName(LogCategory category);

// The system log: one line on stderr per call, which journald picks up.
namespace Log {

// "Noravel: " + the session's text for its lines; "Noravel: <category>: " +
// the text for the others. Line breaks in the text become blanks, so one call
// is always one line.
[[nodiscard]] std::string line(LogCategory category, std::string_view text);

// Writes line() to stderr in one write, so lines of different threads never mix.
void write(LogCategory category, std::string_view text);

}  // namespace Log

}  // namespace taluvar
