#pragma once

#include <string>
#include <string_view>

#include "core/system/LogCategory.h"
#include "core/system/LogLevel.h"
#include "core/system/LogRule.h"
#include "core/system/LogSink.h"

namespace taluvar {

// The system log: one line on stderr per call, which journald picks up.
namespace Log {

// "Noravel: " + the text for the session's and the application's lines (the
// application passes the session's on as they are); "Noravel: <category>: " +
// the text for the others. Line breaks in the text become blanks, so one call
// is always one line.
[[nodiscard]] std::string line(LogCategory category, std::string_view text);

// Which lines write() lets through from now on, for the whole process: set
// once at start, before other threads run. Until then every category shows
// info and above.
void useRule(const LogRule& rule);
[[nodiscard]] bool shows(LogCategory category, LogLevel level);

// Writes line() to stderr in one write, so lines of different threads never
// mix, when the rule shows the level for the category.
void write(LogCategory category, LogLevel level, std::string_view text);
// An info line.
void write(LogCategory category, std::string_view text);

// A sink that writes each line under the category at the level.
[[nodiscard]] LogSink sink(LogCategory category, LogLevel level = LogLevel::info);

}  // namespace Log

}  // namespace taluvar
