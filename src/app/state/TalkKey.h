#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/wire/JSONValue.h"

namespace taluvar {

// The keyboard shortcut that talks to the agent from anywhere. Key codes are
// the portable virtual key codes; hot-key modifiers are the stored masks:
// command 0x100, shift 0x200, option 0x800, control 0x1000.
enum class TalkKey {
    rightOption,
    fnKey,
    rightCommand,
    f5,
    ctrlShiftSpace,
    ctrlOptSpace,
    optSpace,
    ctrlSpace,
    custom,
    none
};

constexpr std::array<std::pair<TalkKey, std::string_view>, 10> enumStrings(TalkKey) {
    return {{{TalkKey::rightOption, "right-option"},
             {TalkKey::fnKey, "fn"},
             {TalkKey::rightCommand, "right-command"},
             {TalkKey::f5, "f5"},
             {TalkKey::ctrlShiftSpace, "ctrl-shift-space"},
             {TalkKey::ctrlOptSpace, "ctrl-opt-space"},
             {TalkKey::optSpace, "opt-space"},
             {TalkKey::ctrlSpace, "ctrl-space"},
             {TalkKey::custom, "custom"},
             {TalkKey::none, "none"}}};
}

inline constexpr std::array<TalkKey, 10> allTalkKeys = {
    TalkKey::rightOption,  TalkKey::fnKey,    TalkKey::rightCommand, TalkKey::f5,     TalkKey::ctrlShiftSpace,
    TalkKey::ctrlOptSpace, TalkKey::optSpace, TalkKey::ctrlSpace,    TalkKey::custom, TalkKey::none};

// One key drawn for a shortcut: the symbol or word, a caption under it, its width.
struct TalkKeyCap {
    std::optional<std::string> small;
    std::string main;
    bool wide = false;
    friend bool operator==(const TalkKeyCap&, const TalkKeyCap&) = default;
};

namespace TalkKeys {

inline constexpr uint32_t commandMask = 0x100;
inline constexpr uint32_t shiftMask = 0x200;
inline constexpr uint32_t optionMask = 0x800;
inline constexpr uint32_t controlMask = 0x1000;
// The code of the Fn key, held as a talk key.
inline constexpr uint16_t fnKeyCode = 63;

[[nodiscard]] std::string_view rawValue(TalkKey key);
// Exact match; none for any other text.
[[nodiscard]] std::optional<TalkKey> fromRaw(std::string_view raw);

// How a preset is watched: a modifier held down, a registered hot key, or not at all.
enum class Watch { modifierHold, hotKey, nothing };
[[nodiscard]] Watch watch(TalkKey key);
// The key code and modifiers of a hot-key preset (the custom values for
// custom); none for the modifier holds and none.
[[nodiscard]] std::optional<std::pair<uint32_t, uint32_t>> combination(TalkKey key, uint32_t customCode,
                                                                       uint32_t customMods);

// Labels and keycaps name the keys as a PC keyboard prints them ("Right Alt",
// "Ctrl", "Super"); the stored values keep the portable codes and masks.
[[nodiscard]] std::string label(TalkKey key, uint32_t customCode, uint32_t customMods);
[[nodiscard]] std::vector<TalkKeyCap> caps(TalkKey key, uint32_t customCode, uint32_t customMods);

// Whether an enabled shortcut of the system's shortcut store uses the same
// combination. `store` is that store's dictionary of shortcut entries; none
// (a desktop without such a store) means no clash.
[[nodiscard]] bool takenBySystem(TalkKey key, uint32_t customCode, uint32_t customMods,
                                 const std::optional<JSONValue>& store);

[[nodiscard]] std::string keyName(uint32_t code);
[[nodiscard]] std::string format(uint32_t keyCode, uint32_t modifiers);
[[nodiscard]] bool isFunctionKey(uint32_t code);
// Event modifier flags (command 0x100000, option 0x80000, control 0x40000,
// shift 0x20000) to the hot-key mask; other flags are dropped.
[[nodiscard]] uint32_t carbonModifiers(uint64_t eventFlags);
// The hot-key mask to the modifier mask of the system's shortcut entries.
[[nodiscard]] uint64_t symbolicMask(uint32_t carbonModifiers);

}  // namespace TalkKeys

}  // namespace taluvar
