#include "app/shell/InterfaceFont.h"

#include <QStringList>
#include <utility>

namespace taluvar {

namespace {

constexpr std::pair<std::string_view, const char*> familyFor[] = {
    {"ja", "Noto Sans CJK JP"},
    {"ko", "Noto Sans CJK KR"},
    {"zh-Hans", "Noto Sans CJK SC"},
    {"zh-Hant", "Noto Sans CJK TC"},
};

}  // namespace

QFont interfaceFont(const QFont& desktop, std::string_view languageCode,
                    const std::function<bool(const QString&)>& installed) {
    for (const auto& [code, name] : familyFor) {
        if (code != languageCode) continue;
        const QString family = QString::fromLatin1(name);
        if (!installed(family)) return desktop;
        QStringList families = desktop.families();
        if (families.isEmpty()) families.append(desktop.family());
        families.removeAll(family);
        families.prepend(family);
        QFont font = desktop;
        font.setFamilies(families);
        return font;
    }
    return desktop;
}

}  // namespace taluvar
