#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "companion/model/BuddyState.h"
#include "core/wire/Codec.h"

namespace taluvar {

// The companion's states as the application state mirrors them, with their
// case names for the codec.
constexpr std::array<std::pair<BuddyState, std::string_view>, 8> enumStrings(BuddyState) {
    return {{{BuddyState::idle, "idle"},
             {BuddyState::listening, "listening"},
             {BuddyState::thinking, "thinking"},
             {BuddyState::working, "working"},
             {BuddyState::waiting, "waiting"},
             {BuddyState::paused, "paused"},
             {BuddyState::error, "error"},
             {BuddyState::done, "done"}}};
}

// The state for a status label of the brain: an exact match of one of five
// labels, else idle.
[[nodiscard]] constexpr BuddyState buddyStateForLabel(std::string_view label) {
    if (label == "Listening") return BuddyState::listening;
    if (label == "Thinking") return BuddyState::thinking;
    if (label == "Working") return BuddyState::working;
    if (label == "Paused") return BuddyState::paused;
    if (label == "Waiting for you") return BuddyState::waiting;
    return BuddyState::idle;
}

}  // namespace taluvar
