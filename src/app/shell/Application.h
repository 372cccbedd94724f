#pragma once

#include <memory>

#include "app/shell/LaunchArguments.h"

namespace taluvar {

// Builds the whole application once Qt runs: the platform, the application
// state, the brain, the buddy and its overlay, the session binding and the
// shell, in that order, and takes them down in the reverse order.
class Application {
  public:
    explicit Application(LaunchArguments args);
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
