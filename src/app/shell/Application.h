#pragma once

#include <memory>
#include <string>

#include "app/shell/LaunchArguments.h"

namespace taluvar {

class CrashRelease;

// Builds the whole application once Qt runs: the platform, the application
// state, the brain, the buddy, the voice, the session binding and the
// shell, in that order, and takes them down in the reverse order.
class Application {
  public:
    // Takes the termination signals, so that held input is let go and the
    // brain stopped however the process is ended. Before Qt starts any
    // thread; none when there is no X display to release input on.
    [[nodiscard]] static std::shared_ptr<CrashRelease> takeSignals();

    Application(LaunchArguments args, std::shared_ptr<CrashRelease> crashRelease);
    // Every window's icon, the application's mark; run() sets it once its first window is on screen.
    static void useWindowIcon();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The tray application; returns when it quits.
    int run();
    // The screenshot mode for one screen.
    int runShot(const std::string& name);

  private:
    struct Parts;
    LaunchArguments m_args;
    std::unique_ptr<Parts> m_parts;
};

}  // namespace taluvar
