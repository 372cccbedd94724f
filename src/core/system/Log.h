#pragma once

#include <string>
#include <string_view>

#include "core/system/LogSink.h"

namespace taluvar {

// What part of the system a diagnostic line comes from.
enum class LogCategory {
    session,   // the client session's own lines, written as the session words them
    runtime,   // queues, timers, the main-thread dispatcher
    platform,  // the platform backends and their factory
    brain,     // the brain process and its link
    app,       // the application, and the session's lines it passes on
};

[[nodiscard]] std::string_view logCategoryName(LogCategory category);

// The system log: one line on stderr per call, which journald picks up.
namespace Log {

// "Noravel: " + the text for the session's and the application's lines (the
// application passes the session's on as they are); "Noravel: <category>: " +
// the text for the others. Line breaks in the text become blanks, so one call
// is always one line.
[[nodiscard]] std::string line(LogCategory category, std::string_view text);

// Writes line() to stderr in one write, so lines of different threads never mix.
void write(LogCategory category, std::string_view text);

// A sink that writes each line under the category.
[[nodiscard]] LogSink sink(LogCategory category);

}  // namespace Log

}  // namespace taluvar
