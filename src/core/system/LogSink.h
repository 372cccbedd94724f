#pragma once

#include <functional>
#include <string>

namespace taluvar {

// Where one part's log lines go: the system log under that part's category
// (Log::sink), or a recorder in tests.
using LogSink = std::function<void(const std::string& line)>;

}  // namespace taluvar
