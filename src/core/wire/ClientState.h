#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/wire/Codec.h"

namespace taluvar {

// What the agent holds, which application is in front and where the pointer is.
struct ClientState {
    struct Point {
        double x = 0;
        double y = 0;
        static constexpr auto jsonFields() {
            return std::tuple{codec::field("x", &Point::x), codec::field("y", &Point::y)};
        }
        friend bool operator==(const Point&, const Point&) = default;
    };
    struct Focus {
        std::string role;
        std::string title;
        static constexpr auto jsonFields() {
            return std::tuple{codec::field("role", &Focus::role), codec::field("title", &Focus::title)};
        }
        friend bool operator==(const Focus&, const Focus&) = default;
    };

    std::vector<std::string> held;
    std::optional<std::string> frontmost_app;
    Point pointer;
    std::optional<Focus> ax_focus;

    ClientState() = default;
    ClientState(std::vector<std::string> heldNames, std::optional<std::string> frontmostApp, double pointerX,
                double pointerY, std::optional<std::pair<std::string, std::string>> axFocus = std::nullopt);

    // The pointer rounded to whole points, halves away from zero, as it is sent.
    [[nodiscard]] ClientState withRoundedPointer() const;
    // The pointer snapped to a grid, so that movement inside one cell is no change.
    [[nodiscard]] ClientState snappedToGrid(double gridPoints = 50) const;

    static constexpr auto jsonFields() {
        return std::tuple{codec::field("held", &ClientState::held),
                          codec::field("frontmost_app", &ClientState::frontmost_app),
                          codec::field("pointer", &ClientState::pointer),
                          codec::field("ax_focus", &ClientState::ax_focus)};
    }
    friend bool operator==(const ClientState&, const ClientState&) = default;
};

}  // namespace taluvar
