#include "core/text/TextCatalog.h"

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>
#include <optional>

namespace taluvar {

namespace {

std::mutex sharedMutex;
std::shared_ptr<const TextCatalog>& sharedSlot() {
    static std::shared_ptr<const TextCatalog> slot =
        std::make_shared<const TextCatalog>(TextCatalog::builtIn("en"));
    return slot;
}

void appendArgument(std::string& out, const TextArgument& argument, std::string_view numberLocale) {
    if (const auto* text = std::get_if<std::string>(&argument))
        out += *text;
    else
        out += TextCatalog::formatInteger(std::get<int64_t>(argument), numberLocale);
}

}  // namespace

TextCatalog::TextCatalog(Tables tables, std::string_view code, std::string numberLocale)
    : m_tables(std::move(tables)), m_code(code), m_numberLocale(std::move(numberLocale)) {}

std::string TextCatalog::formatInteger(int64_t value, std::string_view numberLocale) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale =
        numberLocale.empty() ? icu::Locale::getDefault() : icu::Locale(std::string(numberLocale).c_str());
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(locale, status));
    if (U_FAILURE(status) || !format) return std::to_string(value);
    icu::UnicodeString text;
    format->format(static_cast<int64_t>(value), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

TextCatalog TextCatalog::builtIn(std::string_view code) {
    // A catalog reads its own language's table only: copying every table took milliseconds at start.
    const Tables& all = builtInTables();
    Tables own;
    if (auto it = all.find(code); it != all.end()) own.insert(*it);
    return TextCatalog(std::move(own), code);
}

const std::string* TextCatalog::translation(std::string_view key) const {
    auto table = m_tables.find(m_code);
    if (table == m_tables.end()) return nullptr;
    auto it = table->second.find(key);
    return it == table->second.end() ? nullptr : &it->second;
}

std::string TextCatalog::text(std::string_view key, std::span<const TextArgument> arguments) const {
    const std::string* found = translation(key);
    return format(found ? std::string_view(*found) : key, arguments, m_numberLocale);
}

std::string TextCatalog::dynamicText(std::string_view text) const {
    const std::string* found = translation(text);
    return found ? *found : std::string(text);
}

std::string TextCatalog::format(std::string_view pattern, std::span<const TextArgument> arguments,
                                std::string_view numberLocale) {
    std::string out;
    out.reserve(pattern.size());
    size_t next = 0;  // the argument of the next unnumbered placeholder
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c != '%' || i + 1 >= pattern.size()) {
            out += c;
            ++i;
            continue;
        }
        if (pattern[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        size_t j = i + 1;
        std::optional<size_t> position;
        size_t digitsEnd = j;
        while (digitsEnd < pattern.size() && pattern[digitsEnd] >= '0' && pattern[digitsEnd] <= '9' &&
               digitsEnd - j < 9)
            ++digitsEnd;
        if (digitsEnd > j && digitsEnd < pattern.size() && pattern[digitsEnd] == '$') {
            position = std::stoul(std::string(pattern.substr(j, digitsEnd - j)));
            j = digitsEnd + 1;
        }
        size_t length = 0;
        if (pattern.substr(j, 1) == "@")
            length = 1;
        else if (pattern.substr(j, 3) == "lld")
            length = 3;
        if (length == 0) {
            // Not a placeholder of ours: keep the text as written.
            out += c;
            ++i;
            continue;
        }
        const size_t end = j + length;
        // Positions count from 1; "%0$@" names no argument.
        size_t index = arguments.size();
        if (!position)
            index = next++;
        else if (*position > 0)
            index = *position - 1;
        if (index < arguments.size())
            appendArgument(out, arguments[index], numberLocale);
        else
            out += pattern.substr(i, end - i);
        i = end;
    }
    return out;
}

std::shared_ptr<const TextCatalog> TextCatalog::shared() {
    std::lock_guard lock(sharedMutex);
    return sharedSlot();
}

void TextCatalog::setShared(std::shared_ptr<const TextCatalog> catalog) {
    if (!catalog) return;
    std::lock_guard lock(sharedMutex);
    sharedSlot() = std::move(catalog);
}

void setInterfaceLanguage(std::string_view code) {
    TextCatalog::setShared(std::make_shared<const TextCatalog>(TextCatalog::builtIn(code)));
}

}  // namespace taluvar
