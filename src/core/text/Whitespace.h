#pragma once

#include <string>
#include <string_view>

namespace taluvar {

// Trims Unicode white space and line breaks at both ends of UTF-8 text.
[[nodiscard]] std::string trimmedWhitespace(std::string_view utf8);

// Trims only spaces and tabs at both ends.
[[nodiscard]] std::string_view trimmedSpacesAndTabs(std::string_view text);

}  // namespace taluvar
