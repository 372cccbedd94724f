#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace taluvar {

// A keyboard layout as the key-code table needs it: for each portable virtual
// key code (index 0..127), the UTF-16 text that key types with no modifiers
// and dead keys giving their own character; an empty text where it types
// nothing. keys is absent for input sources without key layout data (input
// methods).
struct KeyLayoutData {
    std::string id;
    std::optional<std::vector<std::u16string>> keys;
    friend bool operator==(const KeyLayoutData&, const KeyLayoutData&) = default;
};

class KeyboardLayoutSource {
  public:
    virtual ~KeyboardLayoutSource() = default;
    // The layout in use now; absent when there is none.
    virtual std::optional<KeyLayoutData> currentLayout() = 0;
    // The current layout that can type ASCII, for input methods.
    virtual std::optional<KeyLayoutData> currentAsciiCapableLayout() = 0;
    // The portable virtual key code of the key with this native scan code (as
    // a key event of this application carries it), in the keyboard in use
    // now; absent for a key without one.
    virtual std::optional<uint16_t> keyCodeForScanCode(uint32_t scanCode) = 0;
};

}  // namespace taluvar
