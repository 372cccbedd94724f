#pragma once

#include "companion/model/AppearanceSource.h"

namespace taluvar {

// An appearance that only changes when told to: for tests, the sheet and
// screenshots. Main thread only, like every reader of the theme.
class FixedAppearance final : public AppearanceSource {
  public:
    // The default accent is the light appearance's system blue.
    static constexpr Color defaultAccent = Color::rgb255(0, 122, 255);

    explicit FixedAppearance(Color accent = defaultAccent, Appearance appearance = Appearance::light)
        : m_accent(accent), m_appearance(appearance) {}

    [[nodiscard]] Color accentColor() const override { return m_accent; }
    [[nodiscard]] Appearance appearance() const override { return m_appearance; }

    void setAccentColor(Color accent) { m_accent = accent; }
    void setAppearance(Appearance appearance) { m_appearance = appearance; }

  private:
    Color m_accent;
    Appearance m_appearance;
};

}  // namespace taluvar
