// The first-run window: its pages in order, the resume page of a relaunch,
// the permission pages and their automatic advance, the language menu, and
// its texts whole in every language.
#include <QApplication>
#include <QFontDatabase>
#include <QLayout>
#include <QMenu>
#include <QtTest/QTest>
#include <algorithm>

#include "OnboardingFixture.h"
#include "app/kit/KitLabel.h"
#include "app/kit/LinkButton.h"
#include "app/kit/PrimaryButton.h"
#include "app/kit/SecondaryButton.h"
#include "app/onboarding/ClampedText.h"
#include "app/onboarding/LanguageButton.h"
#include "app/onboarding/ModelPage.h"
#include "app/onboarding/OnboardingArt.h"
#include "app/onboarding/OnboardingCopy.h"
#include "app/onboarding/PermissionPage.h"
#include "app/onboarding/SayHiPage.h"
#include "app/onboarding/StepIndicator.h"
#include "app/onboarding/SymbolMark.h"
#include "app/onboarding/TryItPage.h"
#include "app/shell/InterfaceFont.h"
#include "companion/model/Theme.h"
#include "core/text/AppLanguage.h"
#include "core/text/TextCatalog.h"

namespace taluvar {
namespace {

using test::OnboardingTest;
using namespace std::chrono_literals;

size_t probed(const std::vector<std::string>& calls, const std::string& call) {
    return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
}

TEST_F(OnboardingTest, OpensAtTheStoredPageOnceAndForgetsIt) {
    struct Case {
        std::optional<JSONValue> stored;
        OnboardingPage page;
        const char* step;
    };
    const Case cases[] = {
        {std::nullopt, OnboardingPage::microphone, "Step 1 of 6"},
        {JSONValue(int64_t{4}), OnboardingPage::tryIt, "Step 5 of 6"},
        {JSONValue(int64_t{9}), OnboardingPage::microphone, "Step 1 of 6"},
        {JSONValue(int64_t{-1}), OnboardingPage::microphone, "Step 1 of 6"},
        {JSONValue(std::string("4")), OnboardingPage::microphone, "Step 1 of 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        view.reset();
        state.reset();
        if (c.stored) storeSetting("onboardingResumePage", *c.stored);
        OnboardingView& v = open();
        EXPECT_EQ(flow().page(), c.page);
        EXPECT_EQ(v.progress()->stepText(), QString::fromUtf8(c.step));
        EXPECT_EQ(v.progress()->accessibleName(), QString::fromUtf8(c.step));
        EXPECT_FALSE(storedSetting("onboardingResumePage"));
        // The next window starts at the beginning.
        view.reset();
        EXPECT_EQ(open().flow().page(), OnboardingPage::microphone);
    }
}

TEST_F(OnboardingTest, MovesForwardPageByPageToTheGreetingAndFinishes) {
    make().settings().setProvider("Demo");
    OnboardingView& v = open();
    const std::vector<std::pair<const char*, int>> expected{{"Let Noravel hear you", 200},
                                                            {"Let Noravel see your screen", 200},
                                                            {"Let Noravel use your apps", 200},
                                                            {"Pick a model", 160},
                                                            {"Try a dry run", 200},
                                                            {"Say hi", 260}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(v.title()->text(), QString::fromUtf8(expected[i].first));
        EXPECT_EQ(v.art()->height(), expected[i].second);
        QTest::mouseClick(page<PermissionPage>().notNow(), Qt::LeftButton);
    }
    EXPECT_EQ(v.title()->text(), QString::fromUtf8(expected[3].first));
    EXPECT_EQ(v.art()->height(), 160);
    QTest::mouseClick(page<ModelPage>().continueButton(), Qt::LeftButton);
    EXPECT_EQ(v.title()->text(), QString::fromUtf8(expected[4].first));
    QTest::mouseClick(page<TryItPage>().secondary(), Qt::LeftButton);  // "Skip"
    EXPECT_EQ(v.title()->text(), QString::fromUtf8(expected[5].first));
    EXPECT_EQ(v.art()->height(), 260);
    EXPECT_EQ(v.progress()->stepText(), QStringLiteral("Step 6 of 6"));

    // The last page has no next page.
    flow().next();
    EXPECT_EQ(flow().page(), OnboardingPage::sayHi);
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(state->settings().onboarded());
    QTest::mouseClick(page<SayHiPage>().start(), Qt::LeftButton);
    EXPECT_TRUE(state->settings().onboarded());
    EXPECT_EQ(storedSetting("onboarded"), JSONValue(true));
    EXPECT_EQ(finished, 1);
}

TEST_F(OnboardingTest, SkipForNowFinishesToo) {
    openAt(OnboardingPage::sayHi);
    QTest::mouseClick(page<SayHiPage>().skip(), Qt::LeftButton);
    EXPECT_TRUE(state->settings().onboarded());
    EXPECT_EQ(finished, 1);
}

TEST_F(OnboardingTest, TheStepIndicatorShowsDonePagesAtHalfTheAccent) {
    OnboardingView& v = openAt(OnboardingPage::accessibility);
    const Color accent = Theme::Palette::canopy(kit.appearance);
    StepIndicator& s = *v.progress();
    EXPECT_EQ(s.capsuleColor(OnboardingPage::accessibility), kit::qcolor(accent));
    EXPECT_EQ(s.capsuleColor(OnboardingPage::microphone), kit::qcolor(accent.opacity(0.5)));
    EXPECT_EQ(s.capsuleColor(OnboardingPage::screen), kit::qcolor(accent.opacity(0.5)));
    const QColor later = kit::qcolor(Theme::Palette::hairlineStrong(kit.appearance));
    for (OnboardingPage p : {OnboardingPage::model, OnboardingPage::tryIt, OnboardingPage::sayHi})
        EXPECT_EQ(s.capsuleColor(p), later);
}

TEST_F(OnboardingTest, EachPermissionPageShowsItsGrantOrWhatToCheck) {
    struct Case {
        OnboardingPage page;
        PrivacyPane pane;
        const char* waiting;
        std::function<void(sim::SimDesktop&, bool)> grant;
    };
    const Case cases[] = {
        {OnboardingPage::microphone, PrivacyPane::microphone, "Waiting for Microphone",
         [](sim::SimDesktop& d, bool on) {
             d.setMicrophonePermission(on ? MicrophonePermission::authorized : MicrophonePermission::denied);
         }},
        {OnboardingPage::screen, PrivacyPane::screenCapture, "Waiting for Screen Recording",
         [](sim::SimDesktop& d, bool on) { d.setScreenPermission(on); }},
        {OnboardingPage::accessibility, PrivacyPane::accessibility, "Waiting for Accessibility",
         [](sim::SimDesktop& d, bool on) { d.setAccessibilityTrusted(on); }},
    };
    for (const Case& c : cases) {
        for (bool on : {false, true}) {
            SCOPED_TRACE(std::string(c.waiting) + (on ? " granted" : " missing"));
            denyAll();
            c.grant(*desktop, on);
            openAt(c.page);
            PermissionPage& p = page<PermissionPage>();
            EXPECT_EQ(p.primary()->text(), QStringLiteral("Allow"));
            EXPECT_EQ(p.notNow()->text(), QStringLiteral("Not now"));
            EXPECT_EQ(p.doneMark()->isVisible(), on);
            EXPECT_EQ(p.spinner()->isVisible(), !on);
            EXPECT_EQ(p.status()->text(), on ? QStringLiteral("Done") : QString::fromUtf8(c.waiting));
            EXPECT_EQ(p.guidance()->isVisible(), !on);
            EXPECT_EQ(p.guidance()->fullText(), QString::fromStdString(PermissionsModel::guidance(c.pane)));
            // What to check on this desktop shows in full.
            EXPECT_EQ(p.guidance()->text(), p.guidance()->fullText());
        }
    }
}

TEST_F(OnboardingTest, AllowOpensTheSoundSettingsOrSaysWhatToCheck) {
    denyAll();
    openAt(OnboardingPage::microphone);
    QTest::mouseClick(page<PermissionPage>().primary(), Qt::LeftButton);
    EXPECT_EQ(openedPanes, std::vector<std::string>{"com.apple.Sound-Settings.extension"});
    flow().next();
    flow().next();
    QTest::mouseClick(page<PermissionPage>().primary(), Qt::LeftButton);
    EXPECT_EQ(explained, std::vector<std::string>{PermissionsModel::guidance(PrivacyPane::accessibility)});

    // With the grant there, "Allow" stays and changes nothing.
    desktop->setAccessibilityTrusted(true);
    flow().permissions().refresh();
    QTest::mouseClick(page<PermissionPage>().primary(), Qt::LeftButton);
    EXPECT_EQ(explained.size(), 1u);
    EXPECT_EQ(page<PermissionPage>().primary()->text(), QStringLiteral("Allow"));
}

TEST_F(OnboardingTest, AGrantNoticedByThePollMovesOnSixTenthsOfASecondLater) {
    denyAll();
    openAt(OnboardingPage::microphone);
    desktop->setMicrophonePermission(MicrophonePermission::authorized);
    advance(990ms);
    EXPECT_FALSE(flow().granted());
    advance(10ms);  // the poll
    EXPECT_TRUE(flow().granted());
    EXPECT_EQ(page<PermissionPage>().status()->text(), QStringLiteral("Done"));
    advance(550ms);
    EXPECT_EQ(flow().page(), OnboardingPage::microphone);
    advance(100ms);
    EXPECT_EQ(flow().page(), OnboardingPage::screen);
    // Screen access is still missing: the page waits.
    advance(5s);
    EXPECT_EQ(flow().page(), OnboardingPage::screen);
}

TEST_F(OnboardingTest, MovingOnByHandCancelsThePendingAdvance) {
    denyAll();
    openAt(OnboardingPage::microphone);
    desktop->setMicrophonePermission(MicrophonePermission::authorized);
    advance(1000ms);
    ASSERT_TRUE(flow().granted());
    advance(300ms);
    QTest::mouseClick(page<PermissionPage>().notNow(), Qt::LeftButton);
    ASSERT_EQ(flow().page(), OnboardingPage::screen);
    // The microphone's advance would now skip the screen page.
    advance(2s);
    EXPECT_EQ(flow().page(), OnboardingPage::screen);
}

TEST_F(OnboardingTest, OnlyAChangeOfTheGrantMovesOn) {
    // Granted on both pages: no change when the second appears, so it waits.
    openAt(OnboardingPage::microphone);
    advance(3s);
    EXPECT_EQ(flow().page(), OnboardingPage::microphone);
    flow().next();
    advance(3s);
    EXPECT_EQ(flow().page(), OnboardingPage::screen);

    // Missing on the first page, granted on the second: passed 0.6 s after it appears.
    view.reset();
    desktop->setMicrophonePermission(MicrophonePermission::denied);
    openAt(OnboardingPage::microphone);
    flow().next();
    advance(550ms);
    EXPECT_EQ(flow().page(), OnboardingPage::screen);
    advance(100ms);
    EXPECT_EQ(flow().page(), OnboardingPage::accessibility);

    // A grant taken away does nothing.
    desktop->setAccessibilityTrusted(false);
    advance(3s);
    EXPECT_EQ(flow().page(), OnboardingPage::accessibility);
}

TEST_F(OnboardingTest, GrantsArePolledOnlyWhileTheWindowIsShown) {
    OnboardingView& v = openAt(OnboardingPage::microphone);
    const size_t shown = probed(desktop->calls(), "permissions.microphone");
    advance(1s);
    advance(1s);
    EXPECT_EQ(probed(desktop->calls(), "permissions.microphone"), shown + 2);
    v.hide();
    for (int i = 0; i < 5; ++i) advance(1s);
    EXPECT_EQ(probed(desktop->calls(), "permissions.microphone"), shown + 2);
    v.show();
    EXPECT_EQ(probed(desktop->calls(), "permissions.microphone"), shown + 3);
}

TEST_F(OnboardingTest, AskingForScreenAccessOffersToReopenUntilItIsGranted) {
    denyAll();
    openAt(OnboardingPage::screen);
    PermissionPage& p = page<PermissionPage>();
    QTest::mouseClick(p.primary(), Qt::LeftButton);
    EXPECT_TRUE(flow().askedScreen());
    EXPECT_EQ(explained, std::vector<std::string>{PermissionsModel::guidance(PrivacyPane::screenCapture)});
    EXPECT_EQ(p.primary()->text(), QStringLiteral("Reopen Noravel"));
    EXPECT_EQ(p.status()->text(),
              QStringLiteral("After you turn it on, reopen Noravel so the desktop applies it."));

    desktop->setScreenPermission(true);
    advance(1s);
    EXPECT_EQ(p.primary()->text(), QStringLiteral("Allow"));
    EXPECT_EQ(p.status()->text(), QStringLiteral("Done"));
    advance(600ms);
    EXPECT_EQ(flow().page(), OnboardingPage::accessibility);
}

TEST_F(OnboardingTest, ReopeningStoresThePageAndQuitsOnceTheBrainIsDown) {
    denyAll();
    brain->isRunning = true;
    openAt(OnboardingPage::screen);
    PermissionPage& p = page<PermissionPage>();
    QTest::mouseClick(p.primary(), Qt::LeftButton);
    QTest::mouseClick(p.primary(), Qt::LeftButton);  // "Reopen Noravel"
    EXPECT_EQ(storedSetting("onboardingResumePage"), JSONValue(int64_t{1}));
    EXPECT_FALSE(p.primary()->isEnabled());
    // A second press while the first waits starts nothing more.
    flow().reopen();
    EXPECT_EQ(relaunches, 0);
    runBackground();
    EXPECT_EQ(brain->stops, 1);
    EXPECT_EQ(relaunches, 1);
    EXPECT_EQ(quits, 1);
}

TEST_F(OnboardingTest, AReopenThatCannotStartStaysAndSaysWhy) {
    relaunchFailure = "/usr/bin/noravel: Permission denied";
    OnboardingView& v = openAt(OnboardingPage::accessibility);
    flow().reopen();
    runBackground();
    EXPECT_EQ(relaunches, 1);
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(flow().page(), OnboardingPage::accessibility);
    EXPECT_FALSE(storedSetting("onboardingResumePage"));
    EXPECT_TRUE(v.relaunchError()->isVisible());
    EXPECT_EQ(v.relaunchError()->text(),
              QStringLiteral("Noravel could not restart itself: /usr/bin/noravel: Permission denied"));
    // Nothing was connected for it: onboarding has not opened a session.
    EXPECT_TRUE(sessions.empty());
    // It can be tried again, and moving on clears the message.
    EXPECT_TRUE(page<PermissionPage>().primary()->isEnabled());
    flow().next();
    EXPECT_FALSE(v.relaunchError()->isVisible());
}

TEST_F(OnboardingTest, TheLanguageMenuListsEveryLanguageAndRelaunchesOnAChoice) {
    make().settings().setUiLanguage("de");
    OnboardingView& v = openAt(OnboardingPage::model);
    EXPECT_EQ(v.languageButton()->toolTip(), QStringLiteral("UI language"));
    EXPECT_EQ(v.languageButton()->geometry(), QRect(540 - 12 - 28, 10, 28, 28));
    QMenu* menu = v.languageButton()->menu();
    const std::vector<AppLanguage>& all = AppLanguage::all();
    ASSERT_EQ(menu->actions().size(), static_cast<qsizetype>(all.size()));
    for (size_t i = 0; i < all.size(); ++i) {
        QAction* action = menu->actions()[static_cast<qsizetype>(i)];
        const QString name = all[i].code.empty() ? QStringLiteral("Same as this computer")
                                                 : QString::fromStdString(all[i].nativeName);
        EXPECT_EQ(action->text(), name);
        EXPECT_EQ(action->isChecked(), all[i].code == "de") << all[i].code;
    }
    // The language already chosen relaunches all the same, at this page.
    const QList<QAction*> actions = menu->actions();
    auto german = std::find_if(actions.begin(), actions.end(),
                               [](QAction* a) { return a->data().toString() == QStringLiteral("de"); });
    ASSERT_NE(german, actions.end());
    (*german)->trigger();
    EXPECT_EQ(storedSetting("onboardingResumePage"), JSONValue(int64_t{3}));
    runBackground();
    EXPECT_EQ(relaunches, 1);

    view.reset();
    openAt(OnboardingPage::tryIt);
    view->languageButton()->menu()->actions().front()->trigger();
    EXPECT_EQ(state->settings().uiLanguage(), "");
    EXPECT_EQ(storedSetting("onboardingResumePage"), JSONValue(int64_t{4}));
}

TEST_F(OnboardingTest, AScreenshotWindowOpensAtItsPageAndLeavesTheStoredPage) {
    storeSetting("onboardingResumePage", JSONValue(int64_t{2}));
    OnboardingView& v = openAt(OnboardingPage::sayHi, true);
    EXPECT_EQ(flow().page(), OnboardingPage::sayHi);
    EXPECT_TRUE(v.art()->replied());
    EXPECT_EQ(storedSetting("onboardingResumePage"), JSONValue(int64_t{2}));
    EXPECT_EQ(v.size(), QSize(540, 470));
}

// The visible widgets of a kind under the window that match.
template <class T, class Match>
std::vector<T*> shown(QWidget& window, Match match) {
    std::vector<T*> found;
    for (T* w : window.findChildren<T*>()) {
        if (w->isVisibleTo(&window) && match(w)) found.push_back(w);
    }
    return found;
}

// Symptom guarded against: a translated first-run title or text cut short
// with an ellipsis, the title on its one line, the text on its two.
TEST_F(OnboardingTest, EveryPagesTitleAndTextShowWholeInEveryLanguage) {
    const QFont desktop = QApplication::font();
    make();
    for (const AppLanguage& language : AppLanguage::all()) {
        if (language.code.empty()) continue;
        SCOPED_TRACE(language.code);
        // As a launch in the language sets them up.
        setInterfaceLanguage(language.code);
        QApplication::setFont(interfaceFont(
            desktop, language.code, [](const QString& family) { return QFontDatabase::hasFamily(family); }));
        for (int raw = 0; raw <= static_cast<int>(OnboardingPage::sayHi); ++raw) {
            const OnboardingPage page = onboardingPageFromRaw(raw).value();
            SCOPED_TRACE(raw);
            const OnboardingCopy copy = OnboardingCopy::of(page);
            OnboardingView& v = openAt(page);
            v.layout()->activate();
            const QString title = kit::text(copy.title), body = kit::text(copy.body);
            const std::vector<KitLabel*> titles =
                shown<KitLabel>(v, [&](KitLabel* l) { return l->text() == title; });
            const std::vector<ClampedLabel*> bodies =
                shown<ClampedLabel>(v, [&](ClampedLabel* l) { return l->fullText() == body; });
            ASSERT_EQ(titles.size(), 1u);
            ASSERT_EQ(bodies.size(), 1u);
            EXPECT_EQ(titles[0]->shownText().toStdString(), title.toStdString());
            EXPECT_EQ(bodies[0]->text().toStdString(), body.toStdString());
        }
    }
    setInterfaceLanguage("en");
    QApplication::setFont(desktop);
}

}  // namespace
}  // namespace taluvar
