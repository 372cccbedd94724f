#include "core/text/AppLocalization.h"

#include "core/text/AppLanguage.h"

namespace taluvar::AppLocalization {

std::string savedCode(const SettingsStore& settings) {
    std::optional<std::string> code = settings.get<std::string>(defaultsKey);
    if (!code || !AppLanguage::validCodes().contains(*code)) return {};
    return *code;
}

void apply(SettingsStore& settings, std::string_view code) {
    if (code.empty() || !AppLanguage::validCodes().contains(code)) {
        settings.remove(defaultsKey);
        return;
    }
    settings.set(std::string(defaultsKey), std::string(code));
}

}  // namespace taluvar::AppLocalization
