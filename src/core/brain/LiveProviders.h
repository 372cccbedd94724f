#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace taluvar::LiveProviders {

inline constexpr std::string_view appDefault = "gemini-live:gemini-4-live";
inline constexpr std::string_view openaiDefault = "openai-realtime:gpt-realtime-2.1";
inline constexpr std::string_view handsfree = "handsfree:auto";

// Vendor words (lower case) that an explicit choice may begin with.
inline constexpr std::array<std::string_view, 6> appVendors = {"gemini-live", "gemini", "openai-realtime",
                                                               "realtime",    "openai", "handsfree"};

// An explicit choice kept as written when its vendor is known, else the default.
[[nodiscard]] std::string forApp(const std::optional<std::string>& provider);

// The engine for Live: the explicit preference, or one picked from the planner
// provider and the keys that are stored.
[[nodiscard]] std::string resolve(const std::optional<std::string>& preference,
                                  std::string_view plannerProvider,
                                  const std::function<bool(const std::string&)>& hasKey);

}  // namespace taluvar::LiveProviders
