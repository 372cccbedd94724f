#include "core/text/LocaleNames.h"

#include <gtest/gtest.h>

using namespace taluvar;

TEST(LocaleNames, NamesTheLanguageAndRegionInTheInterfaceLanguage) {
    struct Case {
        const char* id;
        const char* inLanguage;
        const char* name;
    };
    const Case cases[] = {
        {"en-US", "en", "English (United States)"},
        {"en-US", "", "English (United States)"},
        {"en-US", "de", "Englisch (Vereinigte Staaten)"},
        {"de_DE", "fr", "allemand (Allemagne)"},
        {"fr", "de", "Französisch"},
        {"pt-BR", "ja", "ポルトガル語 (ブラジル)"},
        {"en-US", "zh-Hans", "英语（美国）"},
        {"es-ES", "zh-Hant", "西班牙文（西班牙）"},
        {"ru-RU", "ko", "러시아어(러시아)"},
        {"it-IT", "pt-BR", "italiano (Itália)"},
        {"ja-JP", "ru", "японский (Япония)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(localeDisplayName(c.id, c.inLanguage), c.name) << c.id << " in " << c.inLanguage;
}

TEST(LocaleNames, AnIdentifierWithoutANamedLanguageStaysAsItIs) {
    for (const char* id : {"qq-ZZ", "", "x-private", "123"}) EXPECT_EQ(localeDisplayName(id, "de"), id) << id;
}
