#include "app/kit/CFormat.h"

#include <array>
#include <charconv>

namespace taluvar::kit {

std::string fixed(double value, int decimals) {
    // 1e308 written out in full needs 309 digits, plus sign, point and decimals.
    std::array<char, 400> buffer{};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    if (error != std::errc()) return {};
    return std::string(buffer.data(), end);
}

}  // namespace taluvar::kit
