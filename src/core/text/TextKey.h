#pragma once

#include <string_view>

namespace taluvar {

// A text that reaches L or LDynamic later, through a variable: marked here
// so scripts/text-keys lists it among the keys every language table must
// translate. The text itself, unchanged.
[[nodiscard]] constexpr std::string_view textKey(std::string_view key) {
    return key;
}

}  // namespace taluvar
