#include "core/text/Whitespace.h"

#include "core/text/TextScan.h"
#include "core/text/Unicode.h"

namespace taluvar {

std::string trimmedWhitespace(std::string_view utf8) {
    return unicode::sanitizeUtf8(text::trimSpacesAndLines(utf8));
}

std::string_view trimmedSpacesAndTabs(std::string_view text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

}  // namespace taluvar
