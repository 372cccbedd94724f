#pragma once

#include <vector>

#include "app/state/TaskRecord.h"

namespace taluvar {

class AppState;

namespace popover {

// The five tasks of the screenshots, newest first, dated from `now`
// (seconds since 2001-01-01 UTC): one running with steps done, waiting and
// still to do, three done and one stopped.
[[nodiscard]] std::vector<TaskRecord> sampleTasks(double now);

// Fills the state as the screenshots show it: connected, the buddy waiting
// for the user, the background mode and the sample tasks. The mode is
// stored like any setting; the history file is not written.
void showSample(AppState& state, double now);

}  // namespace popover

}  // namespace taluvar
