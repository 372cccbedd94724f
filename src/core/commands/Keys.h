#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace taluvar {

// Hash and equality that let the key tables be searched with a string_view.
struct KeyNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Key names the brain may write, their canonical (lower-case) forms, the
// portable virtual key codes (US layout positions) and modifier flag masks.
namespace Keys {

using CodeTable = std::unordered_map<std::string, uint16_t, KeyNameHash, std::equal_to<>>;
using AliasTable = std::unordered_map<std::string, std::string, KeyNameHash, std::equal_to<>>;
using FlagTable = std::unordered_map<std::string, uint64_t, KeyNameHash, std::equal_to<>>;
using NameSet = std::unordered_set<std::string, KeyNameHash, std::equal_to<>>;

inline constexpr uint16_t escapeKeyCode = 53;

inline constexpr uint64_t shiftMask = 0x20000;
inline constexpr uint64_t controlMask = 0x40000;
inline constexpr uint64_t optionMask = 0x80000;
inline constexpr uint64_t commandMask = 0x100000;
inline constexpr uint64_t functionMask = 0x800000;

// Canonical key name to virtual key code.
[[nodiscard]] const CodeTable& codes();
// Alternative name to canonical name.
[[nodiscard]] const AliasTable& aliases();
// Modifier key name to its event flag mask; a right-hand key shares its twin's mask.
[[nodiscard]] const FlagTable& modifierFlags();
[[nodiscard]] const NameSet& modifiers();

// One key name or alias to its canonical name, case and surrounding spaces ignored.
[[nodiscard]] std::optional<std::string> normalize(std::string_view name);
// "cmd+shift+t" to its canonical names in written order; absent when any part names no key.
[[nodiscard]] std::optional<std::vector<std::string>> parseCombo(std::string_view combo);
// The exact name, as written, is a modifier.
[[nodiscard]] bool isModifier(std::string_view name);
// The OR of the masks of the modifiers among the names.
[[nodiscard]] uint64_t flags(std::span<const std::string> names);
// The virtual key code of a canonical name.
[[nodiscard]] std::optional<uint16_t> code(std::string_view name);

}  // namespace Keys

}  // namespace taluvar
