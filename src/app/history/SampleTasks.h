#pragma once

#include <vector>

#include "app/state/TaskRecord.h"

namespace taluvar {

// Five tasks for the screenshot of the history window, newest first, dated
// relative to `now` (seconds since 2001-01-01 UTC): one running, three done
// and one stopped, two of them with steps and timings.
[[nodiscard]] std::vector<TaskRecord> sampleTasks(double now);

}  // namespace taluvar
