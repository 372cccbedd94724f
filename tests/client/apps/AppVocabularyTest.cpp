#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "client/apps/AppVocabulary.h"

namespace taluvar {
namespace {

using Generic = AppVocabulary::Generic;

TEST(AppVocabulary, KeyNormalisesNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"\u201CThe Safari App\u201D", "safari"},
        {"  Safari  ", "safari"},
        {"", ""},
        {" \t\n ", ""},
        {".app", ".app"},  // an affix equal to the whole text stays
        {"我的", "我的"},
        {"微信应用程序", "微信"},  // 程序 in the first cycle, 应用 in the second
        {"the my notes app", "notes"},
        {"il mio calendario", "calendario"},                           // both Italian words go
        {"Notes app folder", "notes"},                                 // two trailing words across cycles
        {"\u00AB \u300Cfinder\u300D \u00BB", " \u300Cfinder\u300D "},  // quotes go once; inner ones stay
        {"\" safari \"", " safari "},                                  // spaces just inside quotes stay
        {"L\u2019Aperçu", "aperçu"},
        {"my\u00A0downloads", "my\u00A0downloads"},  // a no-break space is not the prefix's space
        {"MEINE Dokumente Ordner", "dokumente"},
        {"мою папку", "папку"},  // the suffix needs its space, which went with the prefix
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(AppVocabulary::key(in), want) << in;
}

TEST(AppVocabulary, TablesAreCompleteAndEveryStoredWordIsFound) {
    // The designed rows plus the six stored phrases that the key alone shortens.
    EXPECT_EQ(AppVocabulary::generic().size(), 81u + 1u);
    EXPECT_EQ(AppVocabulary::places().size(), 204u + 5u);
    EXPECT_EQ(AppVocabulary::appNames().size(), 210u);
    for (const auto& [word, kind] : AppVocabulary::generic())
        EXPECT_EQ(AppVocabulary::genericKind(word), kind) << word;
    for (const auto& [word, p] : AppVocabulary::places()) EXPECT_EQ(AppVocabulary::place(word), p) << word;
    for (const auto& [word, n] : AppVocabulary::appNames())
        EXPECT_EQ(AppVocabulary::appName(word), n) << word;
}

TEST(AppVocabulary, LooksUpNamesInEveryLanguage) {
    struct Case {
        const char* name;
        std::optional<Generic> generic;
        std::optional<std::string> app;
    };
    const Case cases[] = {
        {"mail", {}, {}},  // the plain word names the application, not the kind
        {"Mail app", Generic::mail, {}},
        {"e-mail", Generic::mail, {}},
        {"Email", Generic::mail, {}},
        {"inbox", Generic::mail, {}},
        {"the browser", Generic::browser, {}},
        {"Navigateur Web", Generic::browser, {}},
        {"浏览器", Generic::browser, {}},
        {"システム環境設定", Generic::settings, {}},
        {"Réglages Système", Generic::settings, {}},
        {"Re\u0301glages", Generic::settings, {}},  // decomposed accent
        {"системные настройки", Generic::settings, {}},
        {"微信", {}, "WeChat"},
        {"企业微信", {}, "WeCom"},
        {"my chrome", {}, "Google Chrome"},
        {"VS Code", {}, "Visual Studio Code"},
        {"Moniteur d\u2019activité", {}, "Activity Monitor"},
        {"moniteur d'activité", {}, "Activity Monitor"},
        {"カレンダーアプリ", {}, "Calendar"},
        {"계산기 앱", {}, "Calculator"},
        {"Калькулятор приложение", {}, "Calculator"},
        {"Finder", {}, {}},  // canonical names are not keys
        {"\"  safari\"", {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppVocabulary::genericKind(c.name), c.generic) << c.name;
        EXPECT_EQ(AppVocabulary::appName(c.name), c.app) << c.name;
    }
}

TEST(AppVocabulary, PlacesAreFoldersInHomeOrSettingsPanes) {
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "/";
    auto downloads = AppVocabulary::place("Téléchargements");
    ASSERT_TRUE(downloads);
    EXPECT_EQ(downloads->kind, AppVocabulary::Place::Kind::folder);
    EXPECT_EQ(downloads->target, home + "/Downloads");
    EXPECT_EQ(downloads->url.rfind("file:///", 0), 0u);
    EXPECT_EQ(AppVocabulary::place("my downloads folder"), downloads);
    EXPECT_EQ(AppVocabulary::place("загрузки"), downloads);

    auto wifi = AppVocabulary::place("Wi-Fi");
    ASSERT_TRUE(wifi);
    EXPECT_EQ(wifi->kind, AppVocabulary::Place::Kind::settingsPane);
    EXPECT_EQ(wifi->url, "x-apple.systempreferences:com.apple.wifi-settings-extension");
    EXPECT_EQ(AppVocabulary::place("ダークモード")->target, "com.apple.Appearance-Settings.extension");
    EXPECT_EQ(AppVocabulary::place("应用程序")->target, "/Applications");
    EXPECT_EQ(AppVocabulary::place("home folder")->target, home == "/" ? "/" : home);
    EXPECT_FALSE(AppVocabulary::place("kitchen"));
    EXPECT_EQ(AppVocabulary::Place::folder("/a b/ü").url, "file:///a%20b/%C3%BC");
}

TEST(AppVocabulary, TablesBuildOnceUnderConcurrentFirstUse) {
    std::vector<std::thread> threads;
    std::vector<size_t> sizes(8);
    for (size_t i = 0; i < sizes.size(); ++i) {
        threads.emplace_back(
            [&, i] { sizes[i] = AppVocabulary::appNames().size() + AppVocabulary::places().size(); });
    }
    for (auto& t : threads) t.join();
    for (size_t s : sizes) EXPECT_EQ(s, 210u + 209u);
}

}  // namespace
}  // namespace taluvar
