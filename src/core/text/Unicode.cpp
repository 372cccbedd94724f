#include "core/text/Unicode.h"

#include <unicode/normalizer2.h>
#include <unicode/ubrk.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <memory>
#include <stdexcept>

namespace taluvar::unicode {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf8(std::string& out, char32_t cp) {
    char buf[4];
    int32_t len = 0;
    UBool error = false;
    U8_APPEND(reinterpret_cast<uint8_t*>(buf), len, 4, static_cast<UChar32>(cp), error);
    if (error) {
        out += "\xEF\xBF\xBD";
        return;
    }
    out.append(buf, static_cast<size_t>(len));
}

struct BreakIteratorCloser {
    void operator()(UBreakIterator* it) const { ubrk_close(it); }
};

}  // namespace

bool isValidUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

std::u32string toCodePoints(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    auto length = static_cast<int32_t>(utf8.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        out.push_back(c < 0 ? kReplacement : static_cast<char32_t>(c));
    }
    return out;
}

std::string fromCodePoints(std::u32string_view codePoints) {
    std::string out;
    out.reserve(codePoints.size());
    for (char32_t cp : codePoints) appendUtf8(out, cp);
    return out;
}

std::string sanitizeUtf8(std::string_view text) {
    if (isValidUtf8(text)) return std::string(text);
    return fromCodePoints(toCodePoints(text));
}

std::u16string toUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (char32_t cp : toCodePoints(utf8)) {
        if (cp > 0xFFFF) {
            out.push_back(static_cast<char16_t>(U16_LEAD(cp)));
            out.push_back(static_cast<char16_t>(U16_TRAIL(cp)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string toUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    size_t i = 0;
    while (i < utf16.size()) {
        char32_t c = utf16[i++];
        if (U16_IS_LEAD(c) && i < utf16.size() && U16_IS_TRAIL(utf16[i])) {
            c = static_cast<char32_t>(U16_GET_SUPPLEMENTARY(c, utf16[i]));
            ++i;
        } else if (U16_IS_SURROGATE(c)) {
            c = kReplacement;
        }
        appendUtf8(out, c);
    }
    return out;
}

namespace {

bool asciiWithoutCr(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80 || c == '\r') return false;
    return true;
}

}  // namespace

void forEachGrapheme(std::string_view s, const std::function<bool(std::string_view, size_t)>& visit) {
    if (s.empty()) return;
    // In ASCII without CR every byte is a cluster of its own.
    if (asciiWithoutCr(s)) {
        for (size_t i = 0; i < s.size(); ++i)
            if (!visit(s.substr(i, 1), 1)) return;
        return;
    }
    std::u16string utf16 = toUtf16(s);
    thread_local std::unique_ptr<UBreakIterator, BreakIteratorCloser> iterator;
    UErrorCode status = U_ZERO_ERROR;
    if (!iterator) {
        iterator.reset(ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status));
        if (U_FAILURE(status)) throw std::runtime_error("grapheme iterator unavailable");
    }
    ubrk_setText(iterator.get(), reinterpret_cast<const UChar*>(utf16.data()),
                 static_cast<int32_t>(utf16.size()), &status);
    if (U_FAILURE(status)) throw std::runtime_error("grapheme iterator unavailable");
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    auto length = static_cast<int32_t>(s.size());
    int32_t bytePos = 0;
    size_t unitPos = 0;
    for (int32_t end = ubrk_next(iterator.get()); end != UBRK_DONE; end = ubrk_next(iterator.get())) {
        int32_t start = bytePos;
        size_t units = static_cast<size_t>(end) - unitPos;
        // Walk the same code points through the UTF-8 text; ill-formed bytes
        // were one U+FFFD each in the UTF-16 copy, as they are here.
        while (unitPos < static_cast<size_t>(end)) {
            UChar32 c;
            U8_NEXT(bytes, bytePos, length, c);
            unitPos += c > 0xFFFF ? 2 : 1;
        }
        if (!visit(s.substr(static_cast<size_t>(start), static_cast<size_t>(bytePos - start)), units)) break;
    }
    ubrk_setText(iterator.get(), nullptr, 0, &status);
}

size_t graphemeCount(std::string_view utf8) {
    size_t count = 0;
    forEachGrapheme(utf8, [&](std::string_view, size_t) {
        ++count;
        return true;
    });
    return count;
}

std::string_view utf8Prefix(std::string_view utf8, size_t maxBytes) {
    if (maxBytes >= utf8.size()) return utf8;
    size_t at = maxBytes;
    while (at > 0 && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80) --at;
    return utf8.substr(0, at);
}

std::string prefixGraphemes(std::string_view utf8, size_t count) {
    // A grapheme boundary depends only on what comes before it and the next
    // code point, so a window that holds one cluster more than wanted gives
    // the same first clusters as the whole text: a long text costs no more
    // than its prefix.
    if (count >= utf8.size()) return sanitizeUtf8(utf8);  // never more clusters than bytes
    for (size_t window = count * 8 + 64;; window *= 2) {
        // A cut before a lead byte keeps the cut's ill-formed sequences the whole text's.
        const size_t cut = utf8Prefix(utf8, window).size();
        const bool whole = cut == utf8.size();
        std::string text = sanitizeUtf8(utf8.substr(0, cut));
        size_t taken = 0, bytes = 0;
        bool more = false;
        forEachGrapheme(text, [&](std::string_view cluster, size_t) {
            if (taken == count) {
                more = true;
                return false;
            }
            ++taken;
            bytes += cluster.size();
            return true;
        });
        if (whole || more) {
            text.resize(bytes);
            return text;
        }
    }
}

std::string boundedPrefix(std::string_view utf8, size_t count) {
    return prefixGraphemes(utf8Prefix(utf8, count * 32), count);
}

std::string lowercased(std::string_view utf8) {
    std::u16string text = toUtf16(utf8);
    UErrorCode status = U_ZERO_ERROR;
    int32_t needed = u_strToLower(nullptr, 0, reinterpret_cast<const UChar*>(text.data()),
                                  static_cast<int32_t>(text.size()), "", &status);
    std::u16string out(static_cast<size_t>(needed), u'\0');
    status = U_ZERO_ERROR;
    u_strToLower(reinterpret_cast<UChar*>(out.data()), needed, reinterpret_cast<const UChar*>(text.data()),
                 static_cast<int32_t>(text.size()), "", &status);
    if (U_FAILURE(status)) return std::string(utf8);
    return toUtf8(out);
}

std::string nfcNormalized(std::string_view utf8) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    std::string clean = sanitizeUtf8(utf8);
    if (U_FAILURE(status)) return clean;
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(clean);
    icu::UnicodeString normal = nfc->normalize(text, status);
    if (U_FAILURE(status)) return clean;
    std::string out;
    normal.toUTF8String(out);
    return out;
}

}  // namespace taluvar::unicode
