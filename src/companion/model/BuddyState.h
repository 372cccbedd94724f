#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "companion/model/Color.h"

namespace taluvar {

class AppearanceSource;

// What the companion figure is doing.
enum class BuddyState { idle, listening, thinking, working, waiting, paused, error, done };

// In declaration order; galleries and tests walk it.
inline constexpr std::array<BuddyState, 8> allBuddyStates = {
    BuddyState::idle,    BuddyState::listening, BuddyState::thinking, BuddyState::working,
    BuddyState::waiting, BuddyState::paused,    BuddyState::error,    BuddyState::done};

// The case name.
[[nodiscard]] std::string_view rawValue(BuddyState state);
// Exact, case-sensitive match of a case name.
[[nodiscard]] std::optional<BuddyState> buddyStateFromRaw(std::string_view raw);
// The state a status label from the brain stands for: five exact texts, else idle.
// Error and done are never reached this way.
[[nodiscard]] BuddyState buddyStateFromLabel(std::string_view label);
// The word shown for the state in the interface language; empty for idle.
[[nodiscard]] std::string word(BuddyState state);
// The status dot's colour.
[[nodiscard]] Color dot(BuddyState state, const AppearanceSource& appearance);

}  // namespace taluvar
