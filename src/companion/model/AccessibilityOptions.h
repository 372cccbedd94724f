#pragma once

namespace taluvar {

// The desktop's Reduce Motion, Increase Contrast and Reduce Transparency
// options. Callers read them at every use and never keep the answer, so a
// change takes effect at the next frame without a restart.
class AccessibilityOptions {
  public:
    virtual ~AccessibilityOptions() = default;
    [[nodiscard]] virtual bool reduceMotion() const = 0;
    [[nodiscard]] virtual bool increaseContrast() const = 0;
    [[nodiscard]] virtual bool reduceTransparency() const = 0;
};

}  // namespace taluvar
