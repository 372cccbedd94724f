#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/commands/MouseButton.h"

namespace taluvar {

// One planned low-level input event. Positions are global screen points;
// an absent position means the current pointer position.
struct OSEvent {
    enum class Kind { mouseMove, mouseDown, mouseUp, mouseDrag, keyDown, keyUp, scroll, unicode, sleep };

    Kind kind;
    std::optional<double> x;
    std::optional<double> y;
    MouseButton button = MouseButton::left;
    int64_t clickState = 1;
    std::optional<uint16_t> keyCode;  // derived from key
    std::optional<std::string> key;
    uint64_t flags = 0;
    std::optional<std::string> text;
    int64_t dx = 0;
    int64_t dy = 0;
    int64_t ms = 0;

    explicit OSEvent(Kind kind, std::optional<double> x = std::nullopt,
                     std::optional<double> y = std::nullopt, MouseButton button = MouseButton::left,
                     int64_t clickState = 1, std::optional<std::string> key = std::nullopt,
                     uint64_t flags = 0, std::optional<std::string> text = std::nullopt, int64_t dx = 0,
                     int64_t dy = 0, int64_t ms = 0);

    // One line for logs and command results, e.g. "mouse_down(512.0,300.5) left n=2 flags=0x100000".
    [[nodiscard]] std::string describe() const;

    friend bool operator==(const OSEvent&, const OSEvent&) = default;
};

[[nodiscard]] std::string_view rawValue(OSEvent::Kind kind);
[[nodiscard]] std::optional<OSEvent::Kind> osEventKind(std::string_view raw);

}  // namespace taluvar
