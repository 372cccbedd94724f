#include "client/input/PointerSource.h"

#include "client/platform/DisplaySource.h"

namespace taluvar {

PointerSource pointerOf(std::shared_ptr<DisplaySource> displays) {
    return [displays = std::move(displays)]() -> std::optional<Point> {
        if (!displays) return std::nullopt;
        auto at = displays->pointerLocation();
        return at ? std::optional<Point>(at.value()) : std::nullopt;
    };
}

}  // namespace taluvar
