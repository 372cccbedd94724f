#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "client/input/PostTarget.h"
#include "client/platform/PlatformResult.h"
#include "core/wire/Geometry.h"

namespace taluvar {

enum class PointerButton { left, right, middle };

// One low-level input event to inject. Key codes are the portable virtual key
// codes of the key tables; the backend maps them to its own. Modifier flags
// use the key tables' modifier masks.
struct InjectedEvent {
    enum class Kind { mouseMove, mouseDown, mouseUp, mouseDrag, keyDown, keyUp, scroll, text };
    Kind kind = Kind::mouseMove;
    Point point;  // global screen points; mouse and scroll events
    PointerButton button = PointerButton::left;
    int64_t clickState = 1;         // mouseDown and mouseUp
    uint16_t keyCode = 0;           // keyDown and keyUp
    uint64_t flags = 0;             // modifier masks held during the event
    int32_t scrollLinesX = 0;       // scroll, positive to the right
    int32_t scrollLinesY = 0;       // scroll, positive upwards (away from the user)
    std::u16string text;            // text: typed as one run, no key codes involved
    std::optional<int64_t> window;  // process targets: the window meant to receive it

    friend bool operator==(const InjectedEvent&, const InjectedEvent&) = default;
};

// Injects input as the user's devices would (system target) or into one
// process only (process target). Every injected event is recognisable as the
// agent's own to the input monitor.
class InputInjector {
  public:
    virtual ~InputInjector() = default;
    // Whether this process may inject input at all.
    [[nodiscard]] virtual bool canInject() const = 0;
    virtual PlatformStatus inject(const InjectedEvent& event, const PostTarget& target) = 0;
    // Waits until the system has taken every event injected so far; a
    // rejection of any of them comes back here.
    virtual PlatformStatus sync() { return {}; }
};

}  // namespace taluvar
