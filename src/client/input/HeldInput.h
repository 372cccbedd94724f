#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "client/input/PostTarget.h"
#include "core/commands/MouseButton.h"
#include "core/wire/Geometry.h"

namespace taluvar {

// What the agent holds down right now and where each went, published by the
// executor after every change so another thread can let it all go without
// touching the executor.
struct HeldInput {
    struct Key {
        std::string name;
        PostTarget target;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct Button {
        MouseButton button = MouseButton::left;
        PostTarget target;
        std::optional<Point> point;  // where it went down, when known
        friend bool operator==(const Button&, const Button&) = default;
    };
    std::vector<Key> keys;  // in press order
    std::optional<Button> button;

    [[nodiscard]] bool empty() const { return keys.empty() && !button; }
    friend bool operator==(const HeldInput&, const HeldInput&) = default;
};

// A HeldInput behind a lock.
class HeldInputBoard {
  public:
    void publish(HeldInput held) {
        std::lock_guard lock(m_lock);
        m_held = std::move(held);
    }
    [[nodiscard]] HeldInput read() const {
        std::lock_guard lock(m_lock);
        return m_held;
    }
    // Reads and empties in one step, so two releasers never let go twice.
    [[nodiscard]] HeldInput take() {
        std::lock_guard lock(m_lock);
        HeldInput out = std::move(m_held);
        m_held = {};
        return out;
    }

  private:
    mutable std::mutex m_lock;
    HeldInput m_held;
};

}  // namespace taluvar
