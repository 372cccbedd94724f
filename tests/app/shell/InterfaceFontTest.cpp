#include "app/shell/InterfaceFont.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace taluvar {
namespace {

TEST(InterfaceFont, EachCJKLanguageLeadsWithItsOwnInstalledFamilyAndEveryOtherKeepsTheDesktops) {
    QFont desktop(QStringLiteral("DejaVu Sans"));
    desktop.setPointSizeF(9.5);
    desktop.setWeight(QFont::Medium);
    auto installed = [](const QString& family) { return family != QStringLiteral("Noto Sans CJK KR"); };
    struct Case {
        const char* code;
        QStringList families;
    };
    const QStringList kept{QStringLiteral("DejaVu Sans")};
    const Case cases[] = {
        {"ja", {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("DejaVu Sans")}},
        {"zh-Hans", {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans")}},
        {"zh-Hant", {QStringLiteral("Noto Sans CJK TC"), QStringLiteral("DejaVu Sans")}},
        // Not installed: the fallback still draws it, from the desktop's font.
        {"ko", kept},
        {"ru", kept},
        {"en", kept},
        {"", kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const QFont font = interfaceFont(desktop, c.code, installed);
        EXPECT_EQ(font.families(), c.families);
        EXPECT_EQ(font.pointSizeF(), 9.5);
        EXPECT_EQ(font.weight(), QFont::Medium);
    }
}

TEST(InterfaceFont, ADesktopThatAlreadyListsTheFamilyHasItMovedToTheFrontNotTwice) {
    QFont desktop;
    desktop.setFamilies({QStringLiteral("Cantarell"), QStringLiteral("Noto Sans CJK JP")});
    const QFont font = interfaceFont(desktop, "ja", [](const QString&) { return true; });
    EXPECT_EQ(font.families(),
              (QStringList{QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Cantarell")}));
}

}  // namespace
}  // namespace taluvar
