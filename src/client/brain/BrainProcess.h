#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "client/runtime/MainThreadDispatcher.h"
#include "client/runtime/SerialQueue.h"
#include "client/runtime/Spawn.h"
#include "core/brain/BrainLaunch.h"

namespace taluvar {

// Makes sure a brain listens before a session opens, and stops the brain it
// started. The brain runs in a process group of its own, so a runner's child
// goes with it. All finding, starting and stopping runs on one serial queue.
class BrainProcess {
  public:
    struct Outcome {
        enum class Kind { failed, alreadyRunning, started };
        Kind kind = Kind::failed;
        std::string text;  // for the user; set only when failed

        [[nodiscard]] static Outcome failed(std::string text) { return {Kind::failed, std::move(text)}; }
        [[nodiscard]] static Outcome alreadyRunning() { return {Kind::alreadyRunning, {}}; }
        [[nodiscard]] static Outcome started() { return {Kind::started, {}}; }
        bool operator==(const Outcome&) const = default;
    };

    struct Settings {
        std::optional<BrainLaunch::Install> install;
        std::string bundlePath;
        std::string logPath;  // empty: the brain keeps the application's outputs
        std::vector<std::string> uvCandidates;
        std::chrono::duration<double> startTimeout{25.0};
        // How long a terminated brain has to exit before it is killed.
        std::chrono::duration<double> stopGrace{3.0};
        // How long a killed brain has to be gone before it is given up on.
        std::chrono::duration<double> killTimeout{2.0};
        // Sends a signal to the brain's process group; empty: kill(2). Tests stand in here.
        std::function<void(pid_t group, int signal)> signalGroup;
    };

    // Settings from this machine: brain.json, the running executable, the XDG log.
    explicit BrainProcess(MainThreadDispatcher& mainThread);
    BrainProcess(MainThreadDispatcher& mainThread, Settings settings);
    ~BrainProcess();
    BrainProcess(const BrainProcess&) = delete;
    BrainProcess& operator=(const BrainProcess&) = delete;

    [[nodiscard]] static std::string installPath();
    [[nodiscard]] static std::optional<BrainLaunch::Install> readInstall();
    // Creates the log folder (0700) on the way.
    [[nodiscard]] static std::string defaultLogPath();
    [[nodiscard]] static std::vector<std::string> defaultUvCandidates();
    // Whether something accepts a connection on the port, dialled in the host's own family.
    [[nodiscard]] static bool listening(const std::string& host, int port);

    [[nodiscard]] const Settings& settings() const { return m_settings; }
    [[nodiscard]] std::optional<pid_t> process() const;
    [[nodiscard]] std::optional<std::string> spec() const;
    [[nodiscard]] bool running() const;

    // Returns at once; done runs later on the main thread, exactly once.
    void ensure(const std::string& brainURL, const std::string& providerSpec,
                const std::map<std::string, std::string>& keys, std::function<void(Outcome)> done);
    // Stops the brain this object started; waits for work already queued.
    void stop();

  private:
    Outcome start(const std::string& host, int port, const std::string& providerSpec,
                  const std::map<std::string, std::string>& keys);
    void stopNow();
    void signalGroup(pid_t group, int signal) const;
    [[nodiscard]] bool childRunning() const;
    [[nodiscard]] bool groupAlive() const;
    [[nodiscard]] std::string logTail(size_t bytes) const;

    MainThreadDispatcher& m_main;
    Settings m_settings;
    mutable std::mutex m_mutex;  // guards m_child and m_spec
    std::optional<SpawnedProcess> m_child;
    std::optional<std::string> m_spec;
    // Last, so it finishes its work before anything else goes.
    SerialQueue m_queue{"ai.taluvar.brain"};
};

}  // namespace taluvar
