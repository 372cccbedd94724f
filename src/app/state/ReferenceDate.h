#pragma once

#include <chrono>

namespace taluvar {

// Dates in the task history: seconds since 2001-01-01 00:00:00 UTC, with fraction.
namespace ReferenceDate {

// 2001-01-01 00:00:00 UTC in seconds since the Unix epoch.
inline constexpr double unixOffsetSeconds = 978307200.0;

[[nodiscard]] inline double from(std::chrono::system_clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count() - unixOffsetSeconds;
}
[[nodiscard]] inline double now() {
    return from(std::chrono::system_clock::now());
}

}  // namespace ReferenceDate

}  // namespace taluvar
