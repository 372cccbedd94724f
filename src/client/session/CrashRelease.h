#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "client/input/HeldInput.h"
#include "client/input/SignalReleaser.h"

namespace taluvar {

// Lets go of whatever the newest session holds when the process ends: on
// SIGINT, SIGTERM and SIGHUP through the signal releaser's own thread (the
// process then ends by that signal), and at a normal exit from an exit
// handler that runs before the Qt application object goes away. Sessions
// point it at their held input when they start; it is never uninstalled.
class CrashRelease {
  public:
    // injector: a connection of its own, so a release never waits for a command in progress.
    CrashRelease(std::shared_ptr<InputInjector> injector, std::shared_ptr<KeyboardLayout> layout,
                 SignalReleaser::PointerSource pointer = {});
    ~CrashRelease();
    CrashRelease(const CrashRelease&) = delete;
    CrashRelease& operator=(const CrashRelease&) = delete;

    // Blocks the signals in the calling thread and starts the signal thread;
    // threads started before keep the default action, so the program calls it
    // first thing. Also registers the exit handlers. Harmless twice.
    bool install();
    [[nodiscard]] bool installed() const;

    // The held input released from now on; `owner` names the session.
    void track(const void* owner, std::vector<std::shared_ptr<HeldInputBoard>> boards);
    // Stops releasing for the owner, when it is still the one tracked.
    void forget(const void* owner);
    [[nodiscard]] const void* current() const;

    // Runs on the signal thread after the release, before a signal ends the process.
    void setBeforeEnd(std::function<void()> work) { m_releaser.setBeforeEnd(std::move(work)); }

    // Lets go of what the tracked session holds; any thread. Returns how many events it posted.
    size_t releaseNow();

  private:
    static void atExit();

    SignalReleaser m_releaser;
    mutable std::mutex m_lock;
    const void* m_owner = nullptr;
    bool m_installed = false;
};

}  // namespace taluvar
