#pragma once

#include "companion/model/AppearanceSource.h"

namespace taluvar {

// The desktop's accent and appearance as Qt's application palette gives them:
// the accent is the highlight colour, and the appearance is dark when the
// window colour is dark. Read at every call, so a palette change shows at the
// next frame. Main thread only.
class PaletteAppearance final : public AppearanceSource {
  public:
    [[nodiscard]] Color accentColor() const override;
    [[nodiscard]] Appearance appearance() const override;
};

}  // namespace taluvar
