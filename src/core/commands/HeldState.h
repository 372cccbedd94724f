#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/commands/MouseButton.h"

namespace taluvar {

// The keys and mouse button the agent holds down across commands.
struct HeldState {
    std::vector<std::string> keys;  // in press order, no repeats
    std::optional<MouseButton> button;

    [[nodiscard]] std::vector<std::string> modifiers() const;
    [[nodiscard]] uint64_t flags() const;
    [[nodiscard]] bool isEmpty() const { return keys.empty() && !button; }
    // "mouse_left" first when a button is held, then the keys.
    [[nodiscard]] std::vector<std::string> names() const;

    friend bool operator==(const HeldState&, const HeldState&) = default;
};

}  // namespace taluvar
