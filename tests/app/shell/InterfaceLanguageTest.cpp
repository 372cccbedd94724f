#include "app/shell/InterfaceLanguage.h"

#include <gtest/gtest.h>

#include <QTime>

namespace taluvar {
namespace {

TEST(InterfaceLanguage, AStoredChoiceWinsAndTheSystemsFirstKnownLanguageFollows) {
    struct Case {
        std::string chosen;
        std::vector<std::string> preferred;
        std::string expected;
    };
    const Case cases[] = {
        {"fr", {"de-DE"}, "fr"},
        {"", {"de-DE", "en-US"}, "de"},
        {"", {"de_AT"}, "de"},
        {"", {"sv-SE", "it-IT"}, "it"},
        {"", {"pt-PT"}, "pt-BR"},
        {"", {"zh-CN"}, "zh-Hans"},
        {"", {"zh-Hans-SG"}, "zh-Hans"},
        {"", {"zh-TW"}, "zh-Hant"},
        {"", {"zh-Hant-HK"}, "zh-Hant"},
        {"", {"ja-JP"}, "ja"},
        {"", {"sv-SE"}, "en"},
        {"", {}, "en"},
        // A stored code that is not one of the languages counts as following the system.
        {"xx", {"ko-KR"}, "ko"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(interfaceLanguage(c.chosen, c.preferred), c.expected)
            << c.chosen << " " << c.preferred.size();
    }
}

TEST(InterfaceLanguage, DatesAndTimesSpeakTheInterfaceLanguageInTheSystemsRegion) {
    struct Case {
        std::string code;
        QLocale system;
        QLocale::Language language;
        QLocale::Script script;
        std::string afternoon;  // 14:05 in the short format
    };
    const Case cases[] = {
        {"en", QLocale::c(), QLocale::English, QLocale::LatinScript, "2:05 PM"},
        {"en", QLocale(QStringLiteral("de_DE")), QLocale::English, QLocale::LatinScript, "14:05"},
        {"ru", QLocale::c(), QLocale::Russian, QLocale::CyrillicScript, "14:05"},
        {"ja", QLocale(QStringLiteral("en_US")), QLocale::Japanese, QLocale::JapaneseScript, "14:05"},
        {"de", QLocale(QStringLiteral("en_US")), QLocale::German, QLocale::LatinScript, ""},
        {"zh-Hant", QLocale(QStringLiteral("en_US")), QLocale::Chinese, QLocale::TraditionalHanScript, ""},
        {"zh-Hans", QLocale(QStringLiteral("zh_TW")), QLocale::Chinese, QLocale::SimplifiedHanScript, ""},
    };
    for (const Case& c : cases) {
        const QLocale locale = interfaceLocale(c.code, c.system);
        EXPECT_EQ(locale.language(), c.language) << c.code << " " << c.system.name().toStdString();
        EXPECT_EQ(locale.script(), c.script) << c.code << " " << c.system.name().toStdString();
        if (!c.afternoon.empty()) {
            EXPECT_EQ(locale.toString(QTime(14, 5), QLocale::ShortFormat).toStdString(), c.afternoon)
                << c.code << " " << c.system.name().toStdString();
        }
    }
}

}  // namespace
}  // namespace taluvar
