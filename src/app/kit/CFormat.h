#pragma once

#include <string>

namespace taluvar::kit {

// `value` with `decimals` digits after a point, as C's "%.Nf" writes it in the
// C locale: rounded to nearest, exact halves to the even digit, a point as the
// separator whatever the process locale says.
[[nodiscard]] std::string fixed(double value, int decimals);

}  // namespace taluvar::kit
