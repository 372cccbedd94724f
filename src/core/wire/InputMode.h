#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace taluvar {

enum class InputMode { dryRun, background, drive };

// Also the order in which mode pickers list them.
inline constexpr std::array<InputMode, 3> allInputModes = {InputMode::dryRun, InputMode::background,
                                                           InputMode::drive};

constexpr std::array<std::pair<InputMode, std::string_view>, 3> enumStrings(InputMode) {
    return {
        {{InputMode::dryRun, "dry-run"}, {InputMode::background, "background"}, {InputMode::drive, "drive"}}};
}

[[nodiscard]] constexpr std::string_view rawValue(InputMode mode) {
    for (const auto& [m, text] : enumStrings(mode))
        if (m == mode) return text;
    return {};
}

// Exact, case-sensitive match of a raw value.
[[nodiscard]] constexpr std::optional<InputMode> inputModeFromRaw(std::string_view raw) {
    for (const auto& [m, text] : enumStrings(InputMode{}))
        if (text == raw) return m;
    return std::nullopt;
}

}  // namespace taluvar
