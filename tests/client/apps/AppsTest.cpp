#include <gtest/gtest.h>

#include "backends/sim/SimDesktop.h"
#include "client/apps/Apps.h"

namespace taluvar {
namespace {

TEST(Apps, LooseMatchIsWordWiseExceptForCJK) {
    struct Case {
        const char* candidate;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"studio code", "visual studio code", true},
        {"code studio", "visual studio code", false},
        {"stud", "visual studio code", false},
        {"vs", "vs code", false},  // two Latin letters never match loosely
        {"v", "v", false},
        {"code", "visual-studio-code", true},
        {"ode", "visual studio code", false},
        {"office", "libreoffice", false},
        {"writer", "libreoffice writer", true},
        {"微信", "企业微信", true},  // two CJK characters do
        {"微", "微信", false},
        {"カレンダー", "google カレンダー", true},
        {"계산기", "공학 계산기", true},
        {"таблицы", "гугл таблицы", true},
        {"café", "le café app", true},
        {"cafe\u0301", "le cafe\u0301 app", true},  // combining accent stays in its word
        {"!!!", "a !!! b", false},                  // no words at all
        {"one two three", "one two", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Apps::looseMatch(c.candidate, c.name), c.match) << c.candidate << " / " << c.name;
}

TEST(Apps, CandidatesAreTrimmedLowerCasedAndDeduplicated) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Apps::normalizedCandidates("  Safari.app "), (V{"safari"}));
    EXPECT_EQ(Apps::normalizedCandidates("SAFARI"), (V{"safari"}));
    EXPECT_EQ(Apps::normalizedCandidates("The Notes App"), (V{"the notes app", "notes"}));
    EXPECT_EQ(Apps::normalizedCandidates("我的微信"), (V{"我的微信", "微信", "wechat"}));
    EXPECT_EQ(Apps::normalizedCandidates("Калькулятор"), (V{"калькулятор", "calculator"}));
    EXPECT_TRUE(Apps::normalizedCandidates(" \n ").empty());
}

struct AppsFixture : ::testing::Test {
    std::shared_ptr<sim::SimDesktop> desktop = sim::SimDesktop::create();
    Platform p = desktop->platform();
    Apps apps{*p.workspace, *p.windows, 1000};

    void SetUp() override {
        desktop->setCurrentPid(1000);
        desktop->addRunningApp(
            {1000, "org.noravel.Noravel", "Noravel", "/usr/bin/noravel", "/apps/noravel.desktop"});
        desktop->addRunningApp({20, "org.example.notes", "Jot", "/usr/bin/jot", "/apps/jot.desktop"});
        desktop->addRunningApp({21, "notes", "Scribble", "/usr/bin/scribble", "/apps/scribble.desktop"});
        desktop->addRunningApp(
            {30, "org.mozilla.firefox", "Firefox", "/usr/lib/firefox/firefox", "/apps/firefox.desktop"});
        desktop->setHandlers("https", {"/apps/firefox.desktop", "/apps/chromium.desktop"});
        desktop->setDefaultHandler("https", "/apps/chromium.desktop");
    }
};

TEST_F(AppsFixture, FindPrefersBundleIdOverNameAndKnowsGenericWords) {
    // "Notes" by localized name is nobody; "notes" is pid 21's id. A name match
    // elsewhere never beats an id match.
    desktop->addRunningApp({22, "org.other", "notes", "/usr/bin/other", "/apps/other.desktop"});
    EXPECT_EQ(apps.find("Notes")->pid, 21);
    EXPECT_EQ(apps.find("ORG.EXAMPLE.NOTES")->pid, 20);
    EXPECT_EQ(apps.find("jot.app")->pid, 20);
    EXPECT_EQ(apps.find("firefox")->pid, 30);   // executable name
    EXPECT_EQ(apps.find("scribble")->pid, 21);  // localized name
    EXPECT_FALSE(apps.find("   "));
    // A generic word is never matched against names: the running browser.
    desktop->addRunningApp({31, "org.browser.fake", "Browser", "/usr/bin/browser", "/apps/browser.desktop"});
    EXPECT_EQ(apps.find("browser")->pid, 30);
    EXPECT_TRUE(Apps::isGenericBrowser("Web Browser"));
    EXPECT_FALSE(Apps::isGenericBrowser("mail"));
}

TEST_F(AppsFixture, BestExternalAppIsNeverThisApplication) {
    desktop->setFrontmost(1000);
    apps.trackExternalApps();
    EXPECT_FALSE(apps.bestExternalApp());
    desktop->activateByUser(20);
    desktop->activateByUser(1000);
    ASSERT_TRUE(apps.bestExternalApp());
    EXPECT_EQ(apps.bestExternalApp()->pid, 20);
    apps.trackExternalApps();  // once only
    desktop->quitApp(20);
    EXPECT_FALSE(apps.bestExternalApp());
    EXPECT_EQ(apps.lastExternalPID(), 20);
}

TEST_F(AppsFixture, ResolvesInstalledEntriesExactBeforeLoose) {
    desktop->addAppFolder({"/usr/share/applications", true});
    desktop->addAppFolder({"/home/user/.local/share/applications", true});
    desktop->addAppFolder({"/usr/share/system", false});
    desktop->addInstalledApp("/usr/share/applications",
                             {"/a/tray.desktop", "desktop", "code-tray", "Studio Code Tray"},
                             AppInfo{{"LSUIElement", std::string("1")}});
    desktop->addInstalledApp("/usr/share/applications",
                             {"/a/vscode.desktop", "desktop", "vscode", "Visual Studio Code"});
    desktop->addInstalledApp("/usr/share/applications", {"/a/readme.txt", "txt", "studio", "studio"});
    desktop->addInstalledApp("/home/user/.local/share/applications",
                             {"/b/studio.desktop", "desktop", "studio", "Studio"});
    desktop->addInstalledApp("/usr/share/system", {"/c/files.desktop", "desktop", "files", "Files Manager"});

    EXPECT_EQ(apps.resolveAppURL("studio code", false),
              "/a/vscode.desktop");  // the tray entry is menu-bar only
    EXPECT_EQ(apps.resolveAppURL("studio code tray", false), "/a/tray.desktop");  // exact display name
    EXPECT_EQ(apps.resolveAppURL("Studio", false),
              "/b/studio.desktop");  // exact in a later folder beats loose
    EXPECT_EQ(apps.resolveAppURL("studio code", true), std::nullopt);
    EXPECT_EQ(apps.resolveAppURL("manager", false), std::nullopt);  // exact-only folder
    EXPECT_EQ(apps.resolveAppURL("files", false), "/c/files.desktop");
    EXPECT_EQ(apps.resolveAppURL("vs", false), std::nullopt);
    EXPECT_EQ(apps.resolveAppURL("Firefox", true), "/apps/firefox.desktop");  // running
    EXPECT_EQ(apps.resolveAppURL("browser", true), "/apps/firefox.desktop");
    EXPECT_EQ(apps.resolveAppURL("  ", false), std::nullopt);
}

TEST_F(AppsFixture, PidAtTakesTheFrontMostOrdinaryWindow) {
    desktop->addWindowBack({1, 20, "Jot", Rect(0, 0, 500, 500), 0, 1.0, true});
    desktop->addWindowFront({2, 30, "Firefox", Rect(100, 100, 100, 100), 0, 1.0, true});
    desktop->addWindowFront({3, 40, "Panel", Rect(0, 0, 1440, 30), 24, 1.0, true});
    desktop->addWindowFront({4, 1000, "Noravel", Rect(150, 150, 10, 10), 0, 1.0, true});
    EXPECT_EQ(apps.pidAt({10, 10}, {}), 20);        // the panel's layer is passed over
    EXPECT_EQ(apps.pidAt({155, 155}, {1000}), 30);  // own window excluded
    EXPECT_EQ(apps.pidAt({200, 150}, {1000}), 20);  // right edge is outside
    EXPECT_EQ(apps.pidAt({600, 600}, {}), std::nullopt);
    desktop->failWindowList(PlatformError{"no window list"});
    EXPECT_EQ(apps.pidAt({10, 10}, {}), std::nullopt);
}

}  // namespace
}  // namespace taluvar
