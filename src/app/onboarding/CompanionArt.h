#pragma once

#include <QPainter>
#include <QPainterPath>
#include <functional>

#include "app/kit/KitContext.h"
#include "companion/model/BuddyState.h"

namespace taluvar {

// What the first-run illustrations borrow from the overlay's drawing: the
// still companion figure and the floating-surface look of its speech bubble.
// Whoever builds the window passes the overlay's own painters.
struct CompanionArt {
    // Draws the still figure of a state and microphone level on its 28-point
    // grid, with the painter's origin at the grid's top-left corner.
    std::function<void(QPainter&, BuddyState, double micLevel, const KitContext&)> figure;
    // Fills and borders a shape with the floating-surface look; when unset the
    // shape is drawn as a solid surface with a hairline border.
    std::function<void(QPainter&, const QPainterPath& shape, const KitContext&)> surface;
};

}  // namespace taluvar
