#pragma once

#include <algorithm>
#include <functional>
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

    // Lets go of everything held from another thread than the executor's:
    // `release` is given what was held and returns what it let go of. That
    // is kept until the executor asks, so it neither lets go of it a second
    // time nor leaves it out of what it reports; what could not be let go of
    // stays on the board.
    void releaseElsewhere(const std::function<HeldInput(const HeldInput&)>& release) {
        std::lock_guard releasing(m_releaseLock);
        HeldInput held = take();
        if (held.empty()) return;
        HeldInput released = release(held);
        std::lock_guard lock(m_lock);
        for (const HeldInput::Key& key : held.keys) {
            const bool gone = contains(released.keys, key.name);
            if (gone && !contains(m_releasedElsewhere.keys, key.name))
                m_releasedElsewhere.keys.push_back(key);
            if (!gone && !contains(m_held.keys, key.name)) m_held.keys.push_back(key);
        }
        if (held.button) {
            if (released.button)
                m_releasedElsewhere.button = held.button;
            else if (!m_held.button)
                m_held.button = held.button;
        }
    }
    // What was let go of elsewhere since the last call; waits for a release in progress.
    [[nodiscard]] HeldInput takeReleasedElsewhere() {
        std::lock_guard releasing(m_releaseLock);
        std::lock_guard lock(m_lock);
        HeldInput out = std::move(m_releasedElsewhere);
        m_releasedElsewhere = {};
        return out;
    }

  private:
    static bool contains(const std::vector<HeldInput::Key>& keys, const std::string& name) {
        return std::any_of(keys.begin(), keys.end(), [&](const HeldInput::Key& k) { return k.name == name; });
    }

    std::mutex m_releaseLock;  // taken before m_lock
    mutable std::mutex m_lock;
    HeldInput m_held;
    HeldInput m_releasedElsewhere;
};

}  // namespace taluvar
