#pragma once

#include <optional>
#include <string>
#include <vector>

namespace taluvar {

// How long a relaunch waits for this process to end before it starts the new one all the same.
inline constexpr int relaunchWaitMs = 5000;

// Starts a program in a session of its own once this process has ended, or
// after waitMs if it has not: the new one then finds the key grabs and the
// tray icon this one held let go. None, or why it cannot be started.
[[nodiscard]] std::optional<std::string> spawnAfterThisProcess(const std::vector<std::string>& argv,
                                                               int waitMs);

// A new process of this application's own executable with this run's
// arguments, once this one has ended. Needs the Qt application object.
[[nodiscard]] std::optional<std::string> relaunchThisApplication();

}  // namespace taluvar
