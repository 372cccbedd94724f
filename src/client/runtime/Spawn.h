#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/platform/PlatformResult.h"

namespace taluvar {

// A started program. A thread of ours reaps it when it exits, so it never
// lingers as a zombie, whether or not anyone waits for it.
class SpawnedProcess {
  public:
    [[nodiscard]] pid_t pid() const { return m_pid; }
    // The exit status once it has ended within the wait, absent while it runs.
    // A program killed by a signal reads as 128 + the signal number.
    [[nodiscard]] std::optional<int> waitForExit(std::chrono::milliseconds timeout) const;
    [[nodiscard]] bool running() const { return !waitForExit(std::chrono::milliseconds(0)); }

    struct State;
    SpawnedProcess(pid_t pid, std::shared_ptr<State> state) : m_pid(pid), m_state(std::move(state)) {}

  private:
    pid_t m_pid;
    std::shared_ptr<State> m_state;
};

struct SpawnOptions {
    enum class Detach {
        // A session of its own: it outlives this process and ignores our terminal.
        ownSession,
        // A process group of its own in our session, so that one signal to the
        // group reaches the program and everything it starts.
        ownProcessGroup,
    };
    Detach detach = Detach::ownSession;
    // The whole environment as NAME=value entries; absent: this process's own.
    std::optional<std::vector<std::string>> environment;
    // Standard output and error go to this file, emptied and readable by the
    // owner only; empty, or a file that cannot be opened: ours.
    std::string logFile;
    // Whether a program name without a slash is looked up on PATH.
    bool searchPath = true;
};

// Starts argv[0] with exactly these arguments; no shell is involved at any
// point. It starts with no signal blocked, every signal at its default
// action, and stdin from /dev/null. The process group is the pid either way.
// The error is why it could not start ("No such file or directory").
[[nodiscard]] PlatformResult<SpawnedProcess> spawnProgram(const std::vector<std::string>& argv,
                                                          const SpawnOptions& options = {});

// Whether a program name is found on PATH (or, with a slash, is executable).
[[nodiscard]] bool programExists(const std::string& program);

}  // namespace taluvar
