#pragma once

#include <optional>
#include <string_view>

namespace taluvar {

enum class MouseButton { left, right, middle };

[[nodiscard]] constexpr std::string_view rawValue(MouseButton button) {
    switch (button) {
        case MouseButton::left:
            return "left";
        case MouseButton::right:
            return "right";
        case MouseButton::middle:
            return "middle";
    }
    return "left";
}

// Exact, case-sensitive raw values only.
[[nodiscard]] constexpr std::optional<MouseButton> mouseButton(std::string_view raw) {
    if (raw == "left") return MouseButton::left;
    if (raw == "right") return MouseButton::right;
    if (raw == "middle") return MouseButton::middle;
    return std::nullopt;
}

}  // namespace taluvar
