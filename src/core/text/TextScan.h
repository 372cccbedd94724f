#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace taluvar::text {

// Code-point level scanning of UTF-8 for the command language. Ill-formed
// bytes decode as U+FFFD; character classes come from ICU.

// Decodes the code point at `pos` and moves `pos` past it.
[[nodiscard]] char32_t next(std::string_view s, size_t& pos);
// Decodes the code point ending at `pos` and moves `pos` back to its start.
[[nodiscard]] char32_t previous(std::string_view s, size_t& pos);

// Spaces and tabs: the tab and the Unicode space separators, no line breaks.
[[nodiscard]] bool isSpace(char32_t c);
// The `\s` class of the language's patterns: tab, LF, FF, CR and every Z category.
[[nodiscard]] bool isPatternSpace(char32_t c);
// Line terminators as `.` and `$` of the patterns know them.
[[nodiscard]] bool isLineTerminator(char32_t c);
// Any character with a numeric value (digits, fractions, roman numerals, ...).
[[nodiscard]] bool isNumeral(char32_t c);
// Decimal digits of any script (the `\d` of the patterns).
[[nodiscard]] bool isDecimalDigit(char32_t c);

// Trims spaces and tabs (isSpace) from both ends.
[[nodiscard]] std::string_view trimSpaces(std::string_view s);
// Trims spaces, tabs and line breaks (Unicode White_Space) from both ends.
[[nodiscard]] std::string_view trimSpacesAndLines(std::string_view s);

// Byte length of the first grapheme cluster, and byte offset of the last one.
// The text must be well-formed UTF-8.
[[nodiscard]] size_t firstGraphemeLength(std::string_view s);
[[nodiscard]] size_t lastGraphemeStart(std::string_view s);

// Full Unicode lower-casing with a fast path for ASCII.
[[nodiscard]] std::string lower(std::string_view s);

}  // namespace taluvar::text
