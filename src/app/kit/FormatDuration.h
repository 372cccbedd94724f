#pragma once

#include <string>

namespace taluvar {

// A short text for a duration in seconds: "9.9 s", "59 s", "2 min", "1 h".
// The units are not translated and the digits always use a point.
[[nodiscard]] std::string formatDuration(double seconds);

}  // namespace taluvar
