#pragma once

#include <atomic>

#include "companion/model/AccessibilityOptions.h"

namespace taluvar {

// Options that hold whatever they were last set to; every option starts off.
class SettableAccessibilityOptions final : public AccessibilityOptions {
  public:
    [[nodiscard]] bool reduceMotion() const override { return m_reduceMotion; }
    [[nodiscard]] bool increaseContrast() const override { return m_increaseContrast; }
    [[nodiscard]] bool reduceTransparency() const override { return m_reduceTransparency; }

    void setReduceMotion(bool on) { m_reduceMotion = on; }
    void setIncreaseContrast(bool on) { m_increaseContrast = on; }
    void setReduceTransparency(bool on) { m_reduceTransparency = on; }

  private:
    std::atomic<bool> m_reduceMotion{false};
    std::atomic<bool> m_increaseContrast{false};
    std::atomic<bool> m_reduceTransparency{false};
};

}  // namespace taluvar
