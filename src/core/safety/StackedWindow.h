#pragma once

#include <optional>
#include <string>

namespace taluvar {

// One on-screen window in front-to-back order, in global screen points.
struct StackedWindow {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    bool isTarget = false;
    std::optional<std::string> owner;  // the owning application's name

    // Half-open: the left and top edges belong to the window, the right and bottom edges do not.
    [[nodiscard]] bool contains(double px, double py) const {
        return px >= x && px < x + w && py >= y && py < y + h;
    }

    friend bool operator==(const StackedWindow&, const StackedWindow&) = default;
};

}  // namespace taluvar
