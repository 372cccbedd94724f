#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace taluvar::x11 {

// The portable virtual key codes are positions on a US keyboard; X servers
// with the evdev rules number the same positions as the kernel does, plus 8.
// Both directions of that fixed positional map.
[[nodiscard]] std::optional<uint8_t> xKeycode(uint16_t portableCode);
[[nodiscard]] std::optional<uint16_t> portableCode(uint8_t xKeycode);

// The same positions by their XKB key names (<AE01>, <HOME>, <KP1>), which
// hold whatever numbering a keymap gives its keys.
struct NamedPosition {
    uint16_t portableCode;
    const char* xkbName;
};
[[nodiscard]] std::span<const NamedPosition> namedPositions();

}  // namespace taluvar::x11
