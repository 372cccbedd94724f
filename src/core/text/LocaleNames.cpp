#include "core/text/LocaleNames.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace taluvar {

namespace {

icu::Locale icuLocale(std::string_view id) {
    std::string name(id);
    std::replace(name.begin(), name.end(), '-', '_');
    return icu::Locale::createCanonical(name.c_str());
}

}  // namespace

std::string localeDisplayName(std::string_view localeId, std::string_view inLanguage) {
    const icu::Locale locale = icuLocale(localeId);
    const icu::Locale display = icuLocale(inLanguage.empty() ? std::string_view("en") : inLanguage);
    icu::UnicodeString language;
    locale.getDisplayLanguage(display, language);
    // ICU answers with the code itself for a language it has no name for.
    if (locale.isBogus() || *locale.getLanguage() == '\0' ||
        language == icu::UnicodeString(locale.getLanguage()))
        return std::string(localeId);
    icu::UnicodeString name;
    locale.getDisplayName(display, name);
    std::string out;
    name.toUTF8String(out);
    return out;
}

}  // namespace taluvar
