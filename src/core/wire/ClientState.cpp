#include "core/wire/ClientState.h"

#include <cmath>

namespace taluvar {

ClientState::ClientState(std::vector<std::string> heldNames, std::optional<std::string> frontmostApp,
                         double pointerX, double pointerY,
                         std::optional<std::pair<std::string, std::string>> axFocus)
    : held(std::move(heldNames)), frontmost_app(std::move(frontmostApp)), pointer{pointerX, pointerY} {
    if (axFocus) ax_focus = Focus{std::move(axFocus->first), std::move(axFocus->second)};
}

ClientState ClientState::withRoundedPointer() const {
    ClientState copy = *this;
    copy.pointer = {std::round(pointer.x), std::round(pointer.y)};
    return copy;
}

ClientState ClientState::snappedToGrid(double gridPoints) const {
    ClientState copy = *this;
    copy.pointer = {std::round(pointer.x / gridPoints) * gridPoints,
                    std::round(pointer.y / gridPoints) * gridPoints};
    return copy;
}

}  // namespace taluvar
