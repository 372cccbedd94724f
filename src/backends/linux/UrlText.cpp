#include "backends/linux/UrlText.h"

#include <cctype>
#include <cstring>

namespace taluvar::linux_backend {

namespace {

bool isHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

void encodeByte(std::string& out, unsigned char c) {
    static const char* digits = "0123456789ABCDEF";
    out += '%';
    out += digits[c >> 4];
    out += digits[c & 15];
}

}  // namespace

std::string percentEncodeOutsideUrlSyntax(std::string_view text) {
    // Unreserved and reserved characters of RFC 3986; everything else is encoded.
    static const char* allowed = "-._~:/?#[]@!$&'()*+,;=";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
            out += '%';
        } else if (c < 0x80 && (std::isalnum(c) || std::strchr(allowed, c) != nullptr) && c != 0) {
            out += static_cast<char>(c);
        } else {
            encodeByte(out, c);
        }
    }
    return out;
}

bool hasUrlScheme(std::string_view text) {
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text.front()))) return false;
    for (size_t i = 1; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == ':') return true;
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return false;
}

std::string fileUrl(std::string_view absolutePath) {
    static const char* allowed = "-._~/!$&'()*+,;=:@";
    std::string out = "file://";
    for (char ch : absolutePath) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x80 && (std::isalnum(c) || std::strchr(allowed, c) != nullptr) && c != 0) {
            out += ch;
        } else {
            encodeByte(out, c);
        }
    }
    return out;
}

}  // namespace taluvar::linux_backend
