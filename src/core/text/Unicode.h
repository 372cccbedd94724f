#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace taluvar::unicode {

// Text inside the system is UTF-8. These helpers work on code points and
// grapheme clusters through ICU; invalid bytes count as U+FFFD.

[[nodiscard]] bool isValidUtf8(std::string_view text);
// Replaces every ill-formed byte sequence with U+FFFD.
[[nodiscard]] std::string sanitizeUtf8(std::string_view text);

[[nodiscard]] std::u16string toUtf16(std::string_view utf8);
[[nodiscard]] std::string toUtf8(std::u16string_view utf16);
[[nodiscard]] std::u32string toCodePoints(std::string_view utf8);
[[nodiscard]] std::string fromCodePoints(std::u32string_view codePoints);

// User-perceived characters (extended grapheme clusters). Calls `visit` with
// each cluster and its length in UTF-16 units until it returns false.
void forEachGrapheme(std::string_view utf8, const std::function<bool(std::string_view, size_t)>& visit);
[[nodiscard]] size_t graphemeCount(std::string_view utf8);
// The first `count` grapheme clusters of the text.
[[nodiscard]] std::string prefixGraphemes(std::string_view utf8, size_t count);
// At most `maxBytes` of the text, cut before a lead byte so that no sequence is split.
[[nodiscard]] std::string_view utf8Prefix(std::string_view utf8, size_t maxBytes);
// The first `count` clusters of a text from outside, at a cost bounded by
// `count` however long the text: a cluster of more than 32 bytes is cut short.
[[nodiscard]] std::string boundedPrefix(std::string_view utf8, size_t count);

// Locale-independent full lower-casing.
[[nodiscard]] std::string lowercased(std::string_view utf8);

// Canonical composition (NFC); invalid UTF-8 is sanitised first.
[[nodiscard]] std::string nfcNormalized(std::string_view utf8);

}  // namespace taluvar::unicode
