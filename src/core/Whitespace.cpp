#include "core/Whitespace.h"

#include "core/Unicode.h"

namespace taluvar {

namespace {

bool isWhitespaceOrNewline(char32_t c) {
    switch (c) {
        case 0x09:
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
        case 0x20:
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

}  // namespace

std::string trimmedWhitespace(std::string_view utf8) {
    std::u32string points = unicode::toCodePoints(utf8);
    size_t begin = 0;
    size_t end = points.size();
    while (begin < end && isWhitespaceOrNewline(points[begin])) ++begin;
    while (end > begin && isWhitespaceOrNewline(points[end - 1])) --end;
    if (begin == 0 && end == points.size()) return unicode::sanitizeUtf8(utf8);
    return unicode::fromCodePoints(std::u32string_view(points).substr(begin, end - begin));
}

std::string_view trimmedSpacesAndTabs(std::string_view text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

}  // namespace taluvar
