#pragma once

#include <string>

#include "companion/model/BuddyState.h"

namespace taluvar {

// The tray icon's accessible label for the buddy's state: "Noravel" while
// idle, else "Noravel, " and the state's word.
[[nodiscard]] std::string statusLabel(BuddyState state);

}  // namespace taluvar
