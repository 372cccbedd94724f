#pragma once

namespace taluvar {

// The desktop's own accessibility preferences that change how things move and
// look. Read afresh at every call; false where the desktop has no such setting.
class DesktopPreferences {
  public:
    virtual ~DesktopPreferences() = default;
    // The desktop asks for as little animation as possible.
    [[nodiscard]] virtual bool reduceMotion() = 0;
    // The desktop asks for stronger contrast.
    [[nodiscard]] virtual bool increaseContrast() = 0;
};

}  // namespace taluvar
