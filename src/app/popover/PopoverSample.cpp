#include "app/popover/PopoverSample.h"

#include <optional>
#include <string>

#include "app/history/SampleTasks.h"
#include "app/state/AppState.h"

namespace taluvar::popover {

std::vector<TaskRecord> sampleTasks(double now) {
    // The same five tasks as the history window's sample.
    return taluvar::sampleTasks(now);
}

void showSample(AppState& state, double now) {
    // The mode first: a change of mode closes an open session, which would stop the running task.
    state.settings().setMode(InputMode::background);
    state.showSample(ConnectionStatus::connected(), BuddyState::waiting, sampleTasks(now));
}

}  // namespace taluvar::popover
