#include "core/text/TextCatalog.h"

#include <gtest/gtest.h>

#include <set>

#include "core/text/AppLanguage.h"

using namespace taluvar;

TEST(AppLanguage, ListInPickerOrder) {
    const auto& all = AppLanguage::all();
    ASSERT_EQ(all.size(), 12u);
    EXPECT_EQ(all.front(), (AppLanguage{"", ""}));
    std::vector<std::string> codes;
    for (const auto& language : all) codes.push_back(language.code);
    EXPECT_EQ(codes, (std::vector<std::string>{"", "en", "zh-Hans", "zh-Hant", "ja", "ko", "es", "fr", "de",
                                               "pt-BR", "ru", "it"}));
    EXPECT_EQ(all[2].nativeName, "简体中文");
    EXPECT_EQ(all[9].nativeName, "Português (Brasil)");
    EXPECT_EQ(all[10].nativeName, "Русский");
    EXPECT_EQ(AppLanguage::validCodes().size(), 12u);
    EXPECT_TRUE(AppLanguage::validCodes().contains(""));
    EXPECT_FALSE(AppLanguage::validCodes().contains("zh"));
}

TEST(TextCatalog, FormatPlaceholders) {
    const std::vector<TextArgument> args{std::string("Safari"), int64_t{3}};
    struct Case {
        const char* pattern;
        std::vector<TextArgument> args;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"Opened %@", {std::string("Safari")}, "Opened Safari"},
        {"%@ has %lld windows", args, "Safari has 3 windows"},
        {"%2$lld windows in %1$@", args, "3 windows in Safari"},
        {"%1$@ and %1$@", args, "Safari and Safari"},
        {"100%% sure, %@", {std::string("yes")}, "100% sure, yes"},
        {"negative %lld", {int64_t{-42}}, "negative -42"},
        {"big %lld", {int64_t{INT64_MIN}}, "big -9,223,372,036,854,775,808"},
        {"argument kinds mixed: %lld %@", {std::string("a"), int64_t{5}}, "argument kinds mixed: a 5"},
        // Placeholders without an argument stay as written; others are not ours.
        {"%@ and %@", {std::string("one")}, "one and %@"},
        {"%3$@ missing", args, "%3$@ missing"},
        {"%0$@ names nothing", args, "%0$@ names nothing"},
        {"%d %s %ld %", {std::string("x")}, "%d %s %ld %"},
        {"50% off", {}, "50% off"},
        {"%$@", args, "%$@"},
        {"no placeholders", args, "no placeholders"},
        {"%@", {std::string("100%% and %@")}, "100%% and %@"},  // arguments are not re-read
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(TextCatalog::format(c.pattern, c.args, "en_US"), c.expected);
    }
}

// Integers are written as the locale writes them, whatever the interface language.
TEST(TextCatalog, IntegersFollowTheNumberLocale) {
    struct Case {
        const char* locale;
        int64_t value;
        const char* expected;
    };
    const Case cases[] = {
        {"en_US", 1234567, "1,234,567"}, {"de_DE", 1234567, "1.234.567"}, {"fr_FR", 1234, "1\u202f234"},
        {"hi_IN", 1234567, "12,34,567"}, {"en_US", 999, "999"},           {"de_DE", -1234, "-1.234"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(TextCatalog::formatInteger(c.value, c.locale), c.expected);
    }
    TextCatalog german(TextCatalog::Tables{{"de", {{"%lld steps", "%lld Schritte"}}}}, "de", "de_DE");
    EXPECT_EQ(german.text("%lld steps", std::vector<TextArgument>{int64_t{2500}}), "2.500 Schritte");
    TextCatalog germanInAmerica(TextCatalog::Tables{{"de", {{"%lld steps", "%lld Schritte"}}}}, "de",
                                "en_US");
    EXPECT_EQ(germanInAmerica.text("%lld steps", std::vector<TextArgument>{int64_t{2500}}), "2,500 Schritte");
}

TEST(TextCatalog, LooksUpTheChosenLanguageAndFallsBackToTheKey) {
    TextCatalog::Tables tables{
        {"en", {}},
        {"de",
         {{"Opened %@", "%@ geöffnet"},
          {"%@ has %lld windows", "%2$lld Fenster in %1$@"},
          {"Stop", "Stopp"}}},
    };
    const std::vector<TextArgument> args{std::string("Safari"), int64_t{3}};

    TextCatalog german(tables, "de");
    EXPECT_EQ(german.code(), "de");
    EXPECT_EQ(german.text("Opened %@", args), "Safari geöffnet");
    EXPECT_EQ(german.text("%@ has %lld windows", args), "3 Fenster in Safari");
    EXPECT_EQ(german.text("Not translated %@", args), "Not translated Safari");
    EXPECT_EQ(german.dynamicText("Stop"), "Stopp");
    EXPECT_EQ(german.dynamicText("50% %@ untranslated"), "50% %@ untranslated");

    for (const char* code : {"en", "", "xx"}) {
        SCOPED_TRACE(code);
        TextCatalog other(tables, code);
        EXPECT_EQ(other.text("Opened %@", args), "Opened Safari");
        EXPECT_EQ(other.dynamicText("Stop"), "Stop");
    }

    // A copy keeps answering from its own tables.
    TextCatalog copy = german;
    german = TextCatalog(tables, "en");
    EXPECT_EQ(copy.dynamicText("Stop"), "Stopp");
}

TEST(TextCatalog, SharedCatalogBehindL) {
    const auto before = TextCatalog::shared();
    EXPECT_TRUE(TextCatalog::builtInTables().contains("en"));

    TextCatalog::setShared(std::make_shared<const TextCatalog>(
        TextCatalog::Tables{{"fr", {{"%lld steps for %@", "%2$@ : %1$lld étapes"}, {"Done", "Terminé"}}}},
        "fr"));
    EXPECT_EQ(L("%lld steps for %@", 4, std::string("Mail")), "Mail : 4 étapes");
    EXPECT_EQ(L("Done"), "Terminé");
    EXPECT_EQ(LDynamic("Done"), "Terminé");
    EXPECT_EQ(L("Untranslated %@", "x"), "Untranslated x");

    setInterfaceLanguage("en");
    EXPECT_EQ(TextCatalog::shared()->code(), "en");
    EXPECT_EQ(L("%lld steps for %@", 4, "Mail"), "4 steps for Mail");
    TextCatalog::setShared(before);
}
