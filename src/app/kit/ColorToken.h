#pragma once

#include <functional>

#include "companion/model/AppearanceSource.h"
#include "companion/model/Color.h"

namespace taluvar {

// A colour named by the theme, resolved against the appearance at each paint
// so that a change of accent or of light and dark shows at the next redraw.
// Every Theme::Palette function is one; a lambda gives a token at an opacity.
using ColorToken = std::function<Color(const AppearanceSource&)>;

}  // namespace taluvar
