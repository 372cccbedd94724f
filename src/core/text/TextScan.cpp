#include "core/text/TextScan.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <memory>
#include <stdexcept>

#include "core/text/Unicode.h"

namespace taluvar::text {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

}  // namespace

char32_t next(std::string_view s, size_t& pos) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    auto i = static_cast<int32_t>(pos);
    UChar32 c;
    U8_NEXT(bytes, i, static_cast<int32_t>(s.size()), c);
    pos = static_cast<size_t>(i);
    return c < 0 ? kReplacement : static_cast<char32_t>(c);
}

char32_t previous(std::string_view s, size_t& pos) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    auto i = static_cast<int32_t>(pos);
    UChar32 c;
    U8_PREV(bytes, 0, i, c);
    pos = static_cast<size_t>(i);
    return c < 0 ? kReplacement : static_cast<char32_t>(c);
}

bool isSpace(char32_t c) {
    if (c < 0x80) return c == ' ' || c == '\t';
    return u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

bool isPatternSpace(char32_t c) {
    if (c < 0x80) return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
    int8_t type = u_charType(static_cast<UChar32>(c));
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

bool isLineTerminator(char32_t c) {
    return c == '\n' || c == 0x0B || c == '\f' || c == '\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isNumeral(char32_t c) {
    if (c < 0x80) return c >= '0' && c <= '9';
    return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isDecimalDigit(char32_t c) {
    if (c < 0x80) return c >= '0' && c <= '9';
    return u_isdigit(static_cast<UChar32>(c)) != 0;
}

namespace {

template <typename Pred>
std::string_view trimWith(std::string_view s, Pred pred) {
    size_t start = 0;
    while (start < s.size()) {
        size_t pos = start;
        if (!pred(next(s, pos))) break;
        start = pos;
    }
    size_t end = s.size();
    while (end > start) {
        size_t pos = end;
        if (!pred(previous(s, pos))) break;
        end = pos;
    }
    return s.substr(start, end - start);
}

}  // namespace

std::string_view trimSpaces(std::string_view s) {
    return trimWith(s, isSpace);
}

std::string_view trimSpacesAndLines(std::string_view s) {
    return trimWith(s, [](char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; });
}

size_t firstGraphemeLength(std::string_view s) {
    if (s.empty()) return 0;
    size_t pos = 0;
    char32_t first = next(s, pos);
    // ASCII followed by ASCII is always a cluster boundary, except CR LF.
    if (first < 0x80 && (pos == s.size() ||
                         (static_cast<unsigned char>(s[pos]) < 0x80 && !(first == '\r' && s[pos] == '\n'))))
        return pos;
    size_t length = 0;
    unicode::forEachGrapheme(s, [&](std::string_view cluster, size_t) {
        length = cluster.size();
        return false;
    });
    return length;
}

size_t lastGraphemeStart(std::string_view s) {
    if (s.empty()) return 0;
    size_t pos = s.size();
    char32_t last = previous(s, pos);
    if (last < 0x80 && last != '\n' && (pos == 0 || static_cast<unsigned char>(s[pos - 1]) < 0x80))
        return pos;
    size_t start = 0;
    unicode::forEachGrapheme(s, [&](std::string_view cluster, size_t) {
        start = static_cast<size_t>(cluster.data() - s.data());
        return true;
    });
    return start;
}

std::string lower(std::string_view s) {
    if (isAscii(s)) {
        std::string out(s);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    return unicode::lowercased(s);
}

}  // namespace taluvar::text
