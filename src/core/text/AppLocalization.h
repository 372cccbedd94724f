#pragma once

#include <string>
#include <string_view>

#include "core/wire/SettingsStore.h"

// The stored choice of interface language. The code read at start decides the
// text table for the whole run.
namespace taluvar::AppLocalization {

inline constexpr std::string_view defaultsKey = "uiLanguage";

// The stored code when it is a valid one, else the empty code (follow the system).
[[nodiscard]] std::string savedCode(const SettingsStore& settings);
// Stores a valid non-empty code; any other code removes the choice. Written at once.
void apply(SettingsStore& settings, std::string_view code);

}  // namespace taluvar::AppLocalization
