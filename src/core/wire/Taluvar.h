#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The client's identity.
namespace taluvar::Taluvar {

inline constexpr std::string_view version = "0.2.0";
inline constexpr std::string_view clientName = "Noravel.app/0.2";
inline constexpr std::string_view defaultBrainURL = "ws://127.0.0.1:8765/v1/session";
inline constexpr std::array<std::string_view, 3> capabilities = {"ax.query", "live", "voice.out"};
// Marks the agent's own input events so the input tap never mistakes them for the user's.
inline constexpr int64_t eventTag = 0x54414C5556415201;  // "TALUVAR" and a version byte

}  // namespace taluvar::Taluvar
