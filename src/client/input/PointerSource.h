#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "core/wire/Geometry.h"

namespace taluvar {

class DisplaySource;

// Where the pointer is in global points; nothing when it cannot be told.
using PointerSource = std::function<std::optional<Point>()>;

// The pointer as the displays report it; without displays, never known.
[[nodiscard]] PointerSource pointerOf(std::shared_ptr<DisplaySource> displays);

}  // namespace taluvar
