#include "app/shell/InterfaceLanguage.h"

#include <algorithm>
#include <cctype>

#include "core/text/AppLanguage.h"

namespace taluvar {

namespace {

std::string lowered(std::string text) {
    std::replace(text.begin(), text.end(), '_', '-');
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

// One of the interface languages for a system language tag, or none.
std::string match(const std::string& tag) {
    const std::string t = lowered(tag);
    if (t == "zh" || startsWith(t, "zh-")) {
        for (const char* traditional : {"zh-hant", "zh-tw", "zh-hk", "zh-mo"}) {
            if (startsWith(t, traditional)) return "zh-Hant";
        }
        return "zh-Hans";
    }
    std::string language = t.substr(0, t.find('-'));
    for (const AppLanguage& l : AppLanguage::all()) {
        if (l.code.empty()) continue;
        const std::string code = lowered(l.code);
        if (code == t || code.substr(0, code.find('-')) == language) return l.code;
    }
    return {};
}

}  // namespace

std::string interfaceLanguage(const std::string& chosen, const std::vector<std::string>& preferred) {
    if (!chosen.empty() && AppLanguage::validCodes().count(chosen)) return chosen;
    for (const std::string& tag : preferred) {
        if (std::string code = match(tag); !code.empty()) return code;
    }
    return "en";
}

QLocale interfaceLocale(const std::string& code, const QLocale& system) {
    QLocale language(QString::fromStdString(code));
    if (system.language() == QLocale::C || system.territory() == QLocale::AnyTerritory) return language;
    QLocale paired(language.language(), language.script(), system.territory());
    // Without data for the pair the locale falls back to another language.
    if (paired.language() != language.language() || paired.script() != language.script()) return language;
    return paired;
}

}  // namespace taluvar
