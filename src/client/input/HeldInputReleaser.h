#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "client/input/HeldInput.h"
#include "client/input/KeyboardLayout.h"
#include "client/input/PointerSource.h"
#include "client/platform/InputInjector.h"
#include "core/wire/Geometry.h"

namespace taluvar {

// Lets go of held keys and a held button over an injector of its own, away
// from the executor: the button first, then the keys, the last pressed first,
// each where it went down. Any thread.
class HeldInputReleaser {
  public:
    using PointerSource = taluvar::PointerSource;

    // layout: the one the posters use, so each key is let go where it went
    // down (the fixed codes when null).
    HeldInputReleaser(std::shared_ptr<InputInjector> injector, std::shared_ptr<KeyboardLayout> layout,
                      PointerSource pointer = {});

    // What of `held` was let go of.
    [[nodiscard]] HeldInput release(const HeldInput& held) const;
    [[nodiscard]] bool canRelease() const { return m_injector != nullptr; }

  private:
    std::shared_ptr<InputInjector> m_injector;
    std::shared_ptr<KeyboardLayout> m_layout;
    PointerSource m_pointer;
};

}  // namespace taluvar
