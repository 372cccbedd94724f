#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "client/platform/InputInjector.h"
#include "client/platform/PlatformResult.h"

namespace taluvar {

// One input event of any source as the listen-only monitor sees it.
struct MonitoredEvent {
    enum class Kind {
        keyDown,
        keyUp,
        flagsChanged,
        mouseDown,
        mouseUp,
        mouseMove,
        mouseDrag,
        scroll,
        // The monitor was switched off by the system and must be re-enabled.
        disabledByTimeout,
        disabledByUserInput,
    };
    Kind kind = Kind::mouseMove;
    PointerButton button = PointerButton::left;  // mouse events
    std::optional<uint16_t> keyCode;             // key events, portable virtual code
    // The event-source tag: the agent's own tag on events it injected itself.
    int64_t userData = 0;
    friend bool operator==(const MonitoredEvent&, const MonitoredEvent&) = default;
};

// Watches every keyboard and pointer event without blocking or changing any.
// Events are delivered on the main thread.
class InputMonitor {
  public:
    virtual ~InputMonitor() = default;
    virtual PlatformStatus start(std::function<void(const MonitoredEvent&)> onEvent) = 0;
    // Also hands each event, as soon as it is read, to `onEvent` on the
    // monitor's own thread, so that what must not wait for a busy main thread
    // does not. False where events reach the main thread only. Replacing or
    // clearing it waits for a call in progress.
    virtual bool setOnEventNow(std::function<void(const MonitoredEvent&)> onEvent) {
        (void)onEvent;
        return false;
    }
    virtual void reenable() = 0;
    // Harmless when not started, and when called twice.
    virtual void stop() = 0;
};

}  // namespace taluvar
