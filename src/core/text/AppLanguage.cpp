#include "core/text/AppLanguage.h"

namespace taluvar {

const std::vector<AppLanguage>& AppLanguage::all() {
    static const std::vector<AppLanguage> languages{
        {"", ""},
        {"en", "English"},
        {"zh-Hans", "简体中文"},
        {"zh-Hant", "繁體中文"},
        {"ja", "日本語"},
        {"ko", "한국어"},
        {"es", "Español"},
        {"fr", "Français"},
        {"de", "Deutsch"},
        {"pt-BR", "Português (Brasil)"},
        {"ru", "Русский"},
        {"it", "Italiano"},
    };
    return languages;
}

const std::set<std::string, std::less<>>& AppLanguage::validCodes() {
    static const std::set<std::string, std::less<>> codes = [] {
        std::set<std::string, std::less<>> out;
        for (const auto& language : all()) out.insert(language.code);
        return out;
    }();
    return codes;
}

}  // namespace taluvar
