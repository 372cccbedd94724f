#pragma once

#include <functional>

namespace taluvar {

// Where one command is between the brain's message and its result, for timing
// the trip. Each stage is reported on the thread that reaches it, so a probe
// must be safe to call from the main thread and the execution queue at once.
enum class CommandStage {
    dispatched,    // main thread: the session took the command's batch from the link
    handedToWork,  // main thread: the pump handed the command to the execution queue
    executing,     // execution queue: the command began
    syncing,       // execution queue: its events are posted; the window system is asked for refusals
    synced,        // execution queue: the window system answered
    executed,      // execution queue: the outcome is ready
    returned,      // main thread: the outcome is back and still counts
    resultSent,    // main thread: its result went to the link
};

// None: nothing is reported, and each stage costs one test of an empty function.
using CommandProbe = std::function<void(CommandStage)>;

}  // namespace taluvar
