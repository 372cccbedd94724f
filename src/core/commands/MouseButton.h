#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace taluvar {

enum class MouseButton { left, right, middle };

// The raw values, also the button's JSON form.
constexpr std::array<std::pair<MouseButton, std::string_view>, 3> enumStrings(MouseButton) {
    return {{{MouseButton::left, "left"}, {MouseButton::right, "right"}, {MouseButton::middle, "middle"}}};
}

[[nodiscard]] constexpr std::string_view rawValue(MouseButton button) {
    for (const auto& [b, text] : enumStrings(button))
        if (b == button) return text;
    return {};
}

// Exact, case-sensitive raw values only.
[[nodiscard]] constexpr std::optional<MouseButton> mouseButton(std::string_view raw) {
    for (const auto& [b, text] : enumStrings(MouseButton{}))
        if (text == raw) return b;
    return std::nullopt;
}

}  // namespace taluvar
