#pragma once

#include "client/platform/DesktopPreferences.h"
#include "client/platform/OverlaySurfaces.h"
#include "companion/model/AccessibilityOptions.h"

namespace taluvar {

// The accessibility options on this desktop: Reduce Motion and Increase
// Contrast from the desktop's preferences, Reduce Transparency whenever no
// compositor runs (translucency cannot be shown then). Read at every call.
class DesktopAccessibility final : public AccessibilityOptions {
  public:
    // Both must outlive this object.
    DesktopAccessibility(DesktopPreferences& preferences, OverlaySurfaces& surfaces)
        : m_preferences(preferences), m_surfaces(surfaces) {}

    [[nodiscard]] bool reduceMotion() const override { return m_preferences.reduceMotion(); }
    [[nodiscard]] bool increaseContrast() const override { return m_preferences.increaseContrast(); }
    [[nodiscard]] bool reduceTransparency() const override {
        auto running = m_surfaces.compositorRunning();
        return !running.ok() || !running.value();
    }

  private:
    DesktopPreferences& m_preferences;
    OverlaySurfaces& m_surfaces;
};

}  // namespace taluvar
