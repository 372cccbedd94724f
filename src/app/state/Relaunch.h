#pragma once

#include <optional>
#include <string>
#include <vector>

namespace taluvar {

// Starts a program in a session of its own, so it outlives this process;
// none, or why it could not be started. Never runs a shell.
[[nodiscard]] std::optional<std::string> spawnDetached(const std::vector<std::string>& argv);

// A new process of this application's own executable with this run's
// arguments. Needs the Qt application object.
[[nodiscard]] std::optional<std::string> relaunchThisApplication();

}  // namespace taluvar
