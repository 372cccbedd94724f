#pragma once

#include <functional>
#include <string>

namespace taluvar {

// Where the application's log lines go. The system log is stderr with the
// product's prefix, which the journal picks up.
using LogSink = std::function<void(const std::string& line)>;

[[nodiscard]] LogSink systemLog();

}  // namespace taluvar
