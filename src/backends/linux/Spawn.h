#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/platform/PlatformResult.h"

namespace taluvar::linux_backend {

// A started program. It runs in a session of its own with default signal
// handling and stdin from /dev/null, so it outlives this process and ignores
// its terminal; a thread of ours reaps it when it exits.
class SpawnedProcess {
  public:
    [[nodiscard]] pid_t pid() const { return m_pid; }
    // The exit status once it has ended within the wait, absent while it runs.
    // A program killed by a signal reads as 128 + the signal number.
    [[nodiscard]] std::optional<int> waitForExit(std::chrono::milliseconds timeout) const;

    struct State;
    SpawnedProcess(pid_t pid, std::shared_ptr<State> state) : m_pid(pid), m_state(std::move(state)) {}

  private:
    pid_t m_pid;
    std::shared_ptr<State> m_state;
};

// Starts argv[0] (looked up on PATH when it has no slash) with exactly these
// arguments; no shell is involved at any point.
[[nodiscard]] PlatformResult<SpawnedProcess> spawnProgram(const std::vector<std::string>& argv);

// Whether a program name is found on PATH (or, with a slash, is executable).
[[nodiscard]] bool programExists(const std::string& program);

}  // namespace taluvar::linux_backend
