#pragma once

#include <string>

#include "core/wire/InputMode.h"

namespace taluvar {

// The display name of a mode, in the interface language.
[[nodiscard]] std::string title(InputMode mode);
// One sentence on what the mode does, in the interface language.
[[nodiscard]] std::string note(InputMode mode);

}  // namespace taluvar
