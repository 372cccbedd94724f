#pragma once

#include <string>
#include <string_view>

namespace taluvar {

// The name of a locale ("de-DE", "en_US", "fr") in the language `inLanguage`
// (an interface-language code; empty means English): the language, and the
// region in parentheses when the identifier has one. An identifier whose
// language has no name is returned as it is.
[[nodiscard]] std::string localeDisplayName(std::string_view localeId, std::string_view inLanguage);

}  // namespace taluvar
