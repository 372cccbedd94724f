#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "client/platform/AccessibilityTree.h"
#include "client/platform/PermissionProbe.h"

namespace taluvar {

class X11Connection;

// The honest checks of an X11 desktop: the screen when a pixel of the root
// window can be read; accessibility when XTEST is there and the accessibility
// bus could be reached; input monitoring when the server speaks XInput 2; the
// microphone when the sound server names a default source.
class X11PermissionProbe final : public PermissionProbe {
  public:
    X11PermissionProbe(std::optional<std::string> display, std::shared_ptr<AccessibilityTree> accessibility,
                       std::chrono::milliseconds soundTimeout = std::chrono::milliseconds(300));
    ~X11PermissionProbe() override;

    bool screenRecording() override;
    bool accessibility() override;
    bool microphone() override;
    bool inputMonitoring() override;

  private:
    // The probe's own connection, opened again when the server went away.
    std::shared_ptr<X11Connection> connection();

    std::optional<std::string> m_display;
    std::shared_ptr<AccessibilityTree> m_accessibility;
    std::chrono::milliseconds m_soundTimeout;
    std::mutex m_mutex;
    std::shared_ptr<X11Connection> m_conn;
};

}  // namespace taluvar
