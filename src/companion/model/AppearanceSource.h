#pragma once

#include "companion/model/Color.h"

namespace taluvar {

enum class Appearance { light, dark };

// Where the theme reads the user's accent colour and the light or dark
// appearance. Read at every use, so a change shows at the next redraw; the
// view layer answers from the desktop's palette, tests from fixed values.
class AppearanceSource {
  public:
    virtual ~AppearanceSource() = default;
    [[nodiscard]] virtual Color accentColor() const = 0;
    [[nodiscard]] virtual Appearance appearance() const = 0;
};

}  // namespace taluvar
