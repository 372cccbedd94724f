#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "client/input/HeldInput.h"
#include "client/input/KeyboardLayout.h"
#include "client/input/PointerSource.h"
#include "client/platform/InputInjector.h"
#include "core/wire/Geometry.h"

namespace taluvar {

struct Platform;

// Lets go of the agent's held keys and button when the process is told to end
// (SIGINT, SIGTERM, SIGHUP): a thread of its own takes the signals, releases
// everything the boards show over its own injector, restores the default
// action and raises the signal again. No work happens in a signal handler.
class SignalReleaser {
  public:
    using PointerSource = taluvar::PointerSource;

    // layout: the one the posters use, so each key is let go where it went
    // down (the fixed codes when null).
    SignalReleaser(std::vector<std::shared_ptr<HeldInputBoard>> boards,
                   std::shared_ptr<InputInjector> injector, std::shared_ptr<KeyboardLayout> layout,
                   PointerSource pointer = {});
    // Releases over the platform's release injector (else its injector), in its keyboard layout.
    [[nodiscard]] static std::unique_ptr<SignalReleaser> forPlatform(
        std::vector<std::shared_ptr<HeldInputBoard>> boards, const Platform& platform);
    ~SignalReleaser();
    SignalReleaser(const SignalReleaser&) = delete;
    SignalReleaser& operator=(const SignalReleaser&) = delete;

    // Blocks the signals in the calling thread, which every thread started
    // from it afterwards inherits, and starts the signal thread. Call it
    // before any other thread starts. False when it could not be set up.
    bool install();
    // Replaces the boards watched, so one installed releaser can follow the
    // newest session; any thread.
    void setBoards(std::vector<std::shared_ptr<HeldInputBoard>> boards);
    // Work that must still be done when a signal ends the process, such as
    // stopping the programs this one started; it runs on the signal thread
    // after the release, and the process then ends by the signal all the same.
    void setBeforeEnd(std::function<void()> work);
    // Lets go of everything held now; safe from any thread, and harmless twice.
    // Returns how many events it injected.
    size_t releaseHeld();

    [[nodiscard]] static sigset_t signals();

  private:
    void run();

    std::mutex m_boardsLock;
    std::vector<std::shared_ptr<HeldInputBoard>> m_boards;
    std::shared_ptr<InputInjector> m_injector;
    std::shared_ptr<KeyboardLayout> m_layout;
    PointerSource m_pointer;
    std::mutex m_beforeEndLock;
    std::function<void()> m_beforeEnd;
    std::thread m_thread;
    int m_signalFd = -1;
    int m_wakeFd = -1;
};

}  // namespace taluvar
