// The application state's settings: how each is read, stored, and what setting it sets off.
#include "app/state/AppState.h"

#include <cmath>

#include "AppStateFixture.h"
#include "app/state/ReferenceDate.h"

namespace taluvar {
namespace {

using test::AppStateTest;
using test::TemporaryFolder;
using Field = AppState::Field;

TEST_F(AppStateTest, DefaultsWhenNothingIsStored) {
    AppState& s = make();
    EXPECT_EQ(s.settings().mode(), InputMode::background);
    EXPECT_EQ(s.settings().brainURL(), "ws://127.0.0.1:8765/v1/session");
    EXPECT_EQ(s.settings().provider(), "OpenAI");
    EXPECT_EQ(s.settings().model(), "gpt-6-luna");
    EXPECT_FALSE(s.settings().driveConsent());
    EXPECT_TRUE(s.settings().confirmRisky());
    EXPECT_EQ(s.settings().countdown(), 3);
    EXPECT_TRUE(s.settings().showBuddy());
    EXPECT_TRUE(s.settings().followCursor());
    EXPECT_EQ(s.settings().speed(), 0.5);
    EXPECT_FALSE(s.settings().letModelSeeTaluvar());
    EXPECT_FALSE(s.settings().onboarded());
    EXPECT_TRUE(s.settings().autoStartBrain());
    EXPECT_EQ(s.settings().voiceEngine(), "auto");
    EXPECT_EQ(s.settings().voiceLocale(), "");
    EXPECT_EQ(s.settings().liveProvider(), "auto");
    EXPECT_EQ(s.settings().talkKey(), TalkKey::rightOption);
    EXPECT_EQ(s.settings().talkMode(), "hold");
    EXPECT_EQ(s.settings().customTalkKeyCode(), 0u);
    EXPECT_EQ(s.settings().customTalkModifiers(), 0u);
    EXPECT_EQ(s.settings().uiLanguage(), "");
    EXPECT_EQ(s.status(), ConnectionStatus::off());
    EXPECT_EQ(s.label(), BuddyState::idle);
    EXPECT_EQ(s.settingsPane(), SettingsPane::general);
    EXPECT_EQ(s.demo(), DemoState::idle());
    EXPECT_TRUE(s.book().tasks().empty());
    EXPECT_EQ(s.connection().session(), nullptr);
    // Reading changes nothing: no file is written, the buddy is not touched.
    EXPECT_FALSE(std::filesystem::exists(settingsFile));
    EXPECT_TRUE(buddy->calls.empty());
}

// Each setting's stored type and read rule: a good value, the wrong type, and
// the edge cases of its range.
TEST_F(AppStateTest, EachSettingIsReadByItsOwnRule) {
    struct Case {
        const char* key;
        JSONValue stored;
        std::function<std::string(const AppState&)> read;
        std::string expected;
    };
    auto b = [](bool v) { return std::string(v ? "true" : "false"); };
    auto mode = [](const AppState& s) { return std::string(rawValue(s.settings().mode())); };
    auto liveProvider = [](const AppState& s) { return s.settings().liveProvider(); };
    auto keyCode = [](const AppState& s) { return std::to_string(s.settings().customTalkKeyCode()); };
    const Case cases[] = {
        {"mode", "dry-run", mode, "dry-run"},
        {"mode", "drive", mode, "drive"},
        {"mode", "Drive", mode, "background"},
        {"mode", 1, mode, "background"},
        {"brainURL", "ws://10.0.0.2:9000/v1/session",
         [](const AppState& s) { return s.settings().brainURL(); }, "ws://10.0.0.2:9000/v1/session"},
        {"brainURL", true, [](const AppState& s) { return s.settings().brainURL(); },
         "ws://127.0.0.1:8765/v1/session"},
        {"provider", "Anthropic", [](const AppState& s) { return s.settings().provider(); }, "Anthropic"},
        {"model", 4, [](const AppState& s) { return s.settings().model(); }, "gpt-6-luna"},
        {"driveConsent", true, [&](const AppState& s) { return b(s.settings().driveConsent()); }, "true"},
        {"driveConsent", "yes", [&](const AppState& s) { return b(s.settings().driveConsent()); }, "false"},
        {"confirmRisky", false, [&](const AppState& s) { return b(s.settings().confirmRisky()); }, "false"},
        {"confirmRisky", 0, [&](const AppState& s) { return b(s.settings().confirmRisky()); }, "true"},
        {"countdown", 7, [](const AppState& s) { return std::to_string(s.settings().countdown()); }, "7"},
        {"countdown", 2.5, [](const AppState& s) { return std::to_string(s.settings().countdown()); }, "3"},
        {"countdown", "5", [](const AppState& s) { return std::to_string(s.settings().countdown()); }, "3"},
        {"showBuddy", false, [&](const AppState& s) { return b(s.settings().showBuddy()); }, "false"},
        {"showBuddy", nullptr, [&](const AppState& s) { return b(s.settings().showBuddy()); }, "true"},
        {"followCursor", "false", [&](const AppState& s) { return b(s.settings().followCursor()); }, "true"},
        {"speed", 0.9, [](const AppState& s) { return std::to_string(s.settings().speed()); }, "0.900000"},
        {"speed", 1, [](const AppState& s) { return std::to_string(s.settings().speed()); }, "1.000000"},
        {"speed", "fast", [](const AppState& s) { return std::to_string(s.settings().speed()); }, "0.500000"},
        {"seeTaluvar", true, [&](const AppState& s) { return b(s.settings().letModelSeeTaluvar()); }, "true"},
        {"onboarded", 1, [&](const AppState& s) { return b(s.settings().onboarded()); }, "false"},
        {"autoStartBrain", false, [&](const AppState& s) { return b(s.settings().autoStartBrain()); },
         "false"},
        {"autoStartBrain", "no", [&](const AppState& s) { return b(s.settings().autoStartBrain()); }, "true"},
        {"voiceEngine", "mac", [](const AppState& s) { return s.settings().voiceEngine(); }, "mac"},
        {"voiceLocale", "de-DE", [](const AppState& s) { return s.settings().voiceLocale(); }, "de-DE"},
        {"liveProvider", "", liveProvider, "auto"},
        {"liveProvider", "auto", liveProvider, "auto"},
        {"liveProvider", "openai-realtime:gpt-realtime-2.1", liveProvider,
         "openai-realtime:gpt-realtime-2.1"},
        {"liveProvider", "whisper:large", liveProvider, "gemini-live:gemini-4-live"},
        {"liveProvider", 3, liveProvider, "auto"},
        {"talkKey", "ctrl-space",
         [](const AppState& s) { return std::string(TalkKeys::rawValue(s.settings().talkKey())); },
         "ctrl-space"},
        {"talkKey", "Ctrl-Space",
         [](const AppState& s) { return std::string(TalkKeys::rawValue(s.settings().talkKey())); },
         "right-option"},
        {"talkMode", "toggle", [](const AppState& s) { return s.settings().talkMode(); }, "toggle"},
        {"customTalkKeyCode", 4294967295.0, keyCode, "4294967295"},
        {"customTalkKeyCode", 4294967296.0, keyCode, "0"},
        {"customTalkKeyCode", -1, keyCode, "0"},
        {"customTalkKeyCode", 12.5, keyCode, "0"},
        {"customTalkModifiers", 0x1100,
         [](const AppState& s) { return std::to_string(s.settings().customTalkModifiers()); }, "4352"},
        {"uiLanguage", "de",
         [](const AppState& s) { return s.settings().uiLanguage() + "/" + s.settings().launchLanguage(); },
         "de/de"},
        {"uiLanguage", "klingon",
         [](const AppState& s) { return s.settings().uiLanguage() + "/" + s.settings().launchLanguage(); },
         "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored.write());
        std::filesystem::remove(settingsFile);
        storeSetting(c.key, c.stored);
        AppState& s = make();
        EXPECT_EQ(c.read(s), c.expected);
    }
}

// What each setter stores, and under which JSON type.
TEST_F(AppStateTest, SettersStoreUnderTheirKeysWithTheirTypes) {
    AppState& s = make();
    s.settings().setMode(InputMode::dryRun);
    s.settings().setBrainURL("ws://127.0.0.1:9999/v1/session");
    s.settings().setProvider("Gemini");
    s.settings().setModel("gemini-2.5-flash");
    s.settings().setCountdown(5);
    s.settings().setLetModelSeeTaluvar(true);
    s.settings().setOnboarded(true);
    s.settings().setAutoStartBrain(false);
    s.settings().setVoiceEngine("mac");
    s.settings().setVoiceLocale("en-GB");
    s.settings().setLiveProvider("handsfree:auto");
    s.settings().setTalkKey(TalkKey::custom);
    s.settings().setTalkMode("toggle");
    s.settings().setCustomTalkKeyCode(4294967295u);
    s.settings().setCustomTalkModifiers(0x1200);
    const std::pair<const char*, JSONValue> expected[] = {
        {"mode", "dry-run"},
        {"brainURL", "ws://127.0.0.1:9999/v1/session"},
        {"provider", "Gemini"},
        {"model", "gemini-2.5-flash"},
        {"countdown", 5},
        {"seeTaluvar", true},
        {"onboarded", true},
        {"autoStartBrain", false},
        {"voiceEngine", "mac"},
        {"voiceLocale", "en-GB"},
        {"liveProvider", "handsfree:auto"},
        {"talkKey", "custom"},
        {"talkMode", "toggle"},
        {"customTalkKeyCode", 4294967295.0},
        {"customTalkModifiers", 0x1200},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(storedSetting(key), value) << key;
    // And they come back as they were set.
    AppState& again = make();
    EXPECT_EQ(again.settings().customTalkKeyCode(), 4294967295u);
    EXPECT_EQ(again.settings().talkKey(), TalkKey::custom);
    EXPECT_EQ(again.settings().talkKeyLabel(), "Ctrl+Shift+Key4294967295");
    EXPECT_EQ(again.settings().talkKeyCaps().size(), 3u);
}

TEST_F(AppStateTest, EveryWriteIsSignalledEvenWhenTheValueIsTheSame) {
    AppState& s = make();
    auto& seen = watch();
    s.settings().setCountdown(3);
    s.settings().setCountdown(3);
    s.setDraft("x");
    s.setSettingsPane(SettingsPane::privacy);
    EXPECT_EQ(seen,
              (std::vector<Field>{Field::countdown, Field::countdown, Field::draft, Field::settingsPane}));
    EXPECT_EQ(storedSetting("countdown"), JSONValue(3));
}

TEST_F(AppStateTest, ModeReconnectsOnlyWhenItChangesWithASessionOpen) {
    AppState& s = make();
    s.settings().setMode(InputMode::dryRun);  // no session: stored, nothing else
    EXPECT_TRUE(sessions.empty());
    test::ScriptedSession& first = connected();
    ASSERT_EQ(sessions.size(), 1u);

    auto& seen = watch();
    s.settings().setMode(InputMode::dryRun);
    EXPECT_EQ(sessions.size(), 1u);
    EXPECT_EQ(first.closes, 0);
    EXPECT_EQ(storedSetting("mode"), JSONValue("dry-run"));
    EXPECT_EQ(seen, std::vector<Field>{Field::mode});

    seen.clear();
    s.settings().setMode(InputMode::background);
    EXPECT_EQ(first.closes, 1);
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(lastSession().config.mode, InputMode::background);
    EXPECT_EQ(storedSetting("mode"), JSONValue("background"));
    // off, then connecting again
    EXPECT_EQ(std::count(seen.begin(), seen.end(), Field::status), 3);
    EXPECT_EQ(s.status(), ConnectionStatus::connecting());
}

TEST_F(AppStateTest, RevokingDriveConsentLeavesDriveMode) {
    storeSetting("mode", "background");
    AppState& s = make();
    s.settings().setDriveConsent(true);
    s.settings().setDriveConsent(false);
    EXPECT_EQ(s.settings().mode(), InputMode::background);
    EXPECT_TRUE(sessions.empty());

    s.settings().setDriveConsent(true);
    s.settings().setMode(InputMode::drive);
    connected();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(lastSession().config.mode, InputMode::drive);
    EXPECT_TRUE(lastSession().config.driveConsent);
    s.settings().setDriveConsent(false);
    EXPECT_EQ(s.settings().mode(), InputMode::background);
    EXPECT_EQ(storedSetting("mode"), JSONValue("background"));
    EXPECT_EQ(storedSetting("driveConsent"), JSONValue(false));
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0]->closes, 1);
    EXPECT_EQ(lastSession().config.mode, InputMode::background);
}

TEST_F(AppStateTest, BrainSettingsRestartOnlyWhenTheyChange) {
    AppState& s = make();
    test::ScriptedSession& first = connected();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        s.setLastError("old", ErrorAction::openModels);
        const size_t before = sessions.size();
        if (round == 0) {
            s.settings().setConfirmRisky(true);  // the value it has
            s.settings().setSpeed(0.5);
        } else {
            s.settings().setConfirmRisky(false);
        }
        EXPECT_EQ(storedSetting("confirmRisky"), JSONValue(round == 0));
        if (round == 0) {
            EXPECT_EQ(sessions.size(), before);
            EXPECT_EQ(s.lastError(), "old");
        } else {
            EXPECT_EQ(sessions.size(), before + 1);  // no brain of ours: reconnect at once
            EXPECT_FALSE(s.lastError());
            EXPECT_FALSE(s.lastErrorAction());
        }
    }
    EXPECT_EQ(first.closes, 1);

    // With a brain of ours running, it is stopped off the main thread and then reconnected.
    brain->isRunning = true;
    s.settings().setAutoStartBrain(true);
    const size_t before = sessions.size();
    s.settings().setSpeed(0.9);
    EXPECT_EQ(storedSetting("speed"), JSONValue(0.9));
    EXPECT_EQ(brain->stops, 0);
    EXPECT_EQ(sessions.size(), before);
    runBackground();
    EXPECT_EQ(brain->stops, 1);
    ASSERT_EQ(brain->ensures.size(), 1u);
    EXPECT_EQ(brain->ensures.front().keys.at("TALUVAR_APP_RESPONSE_TIMEOUT_S"), "0.25");
}

TEST_F(AppStateTest, BuddySettingsReachTheBuddyOnEveryWrite) {
    AppState& s = make();
    s.settings().setShowBuddy(false);
    s.settings().setShowBuddy(false);
    s.settings().setFollowCursor(true);
    EXPECT_EQ(buddy->calls, (std::vector<std::string>{"visible false", "visible false", "follow true"}));
    EXPECT_EQ(storedSetting("showBuddy"), JSONValue(false));
    EXPECT_EQ(storedSetting("followCursor"), JSONValue(true));
}

TEST_F(AppStateTest, InterfaceLanguageIsAppliedOnlyWhenItChanges) {
    AppState& s = make();
    s.settings().setUiLanguage("");
    EXPECT_FALSE(std::filesystem::exists(settingsFile));
    s.settings().setUiLanguage("fr");
    EXPECT_EQ(storedSetting("uiLanguage"), JSONValue("fr"));
    EXPECT_EQ(s.settings().launchLanguage(), "");
    s.settings().setUiLanguage("");
    EXPECT_FALSE(storedSetting("uiLanguage"));
}

TEST_F(AppStateTest, EffectiveModeFollowsTheProviderConsentAndTheDemo) {
    struct Case {
        InputMode mode;
        const char* provider;
        bool consent;
        InputMode expected;
    };
    const Case cases[] = {
        {InputMode::drive, "OpenAI", true, InputMode::drive},
        {InputMode::drive, "OpenAI", false, InputMode::background},
        {InputMode::background, "OpenAI", false, InputMode::background},
        {InputMode::dryRun, "OpenAI", true, InputMode::dryRun},
        {InputMode::drive, "Demo", true, InputMode::dryRun},
        {InputMode::background, "demo", false, InputMode::dryRun},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.mode)) + " " + c.provider);
        std::filesystem::remove(settingsFile);
        storeSetting("mode", std::string(rawValue(c.mode)));
        storeSetting("provider", c.provider);
        storeSetting("driveConsent", c.consent);
        EXPECT_EQ(make().effectiveMode(), c.expected);
    }
}

TEST_F(AppStateTest, BaseAddressOverridesPerVendor) {
    AppState& s = make();
    EXPECT_EQ(s.settings().customBaseURL("Qwen"), "");
    s.settings().setCustomBaseURL("  https://dashscope-intl.aliyuncs.com/compatible-mode/v1 \n", "Qwen");
    EXPECT_EQ(storedSetting("baseURL.qwen"),
              JSONValue("https://dashscope-intl.aliyuncs.com/compatible-mode/v1"));
    EXPECT_EQ(s.settings().customBaseURL("qwen"), "https://dashscope-intl.aliyuncs.com/compatible-mode/v1");

    for (const char* removing : {"   ", "https://dashscope.aliyuncs.com/compatible-mode/v1"}) {
        s.settings().setCustomBaseURL("https://example.org/v1", "Qwen");
        s.settings().setCustomBaseURL(removing, "Qwen");
        EXPECT_FALSE(storedSetting("baseURL.qwen")) << removing;
    }

    // Every write schedules one debounced restart, 0.7 s after the last.
    connected();
    const size_t before = sessions.size();
    advance(std::chrono::milliseconds(699));
    EXPECT_EQ(sessions.size(), before);
    advance(std::chrono::milliseconds(1));
    EXPECT_EQ(sessions.size(), before + 1);
    advance(std::chrono::seconds(5));
    EXPECT_EQ(sessions.size(), before + 1);
}

TEST_F(AppStateTest, RelaunchWaitsForTheBrainToStopThenQuits) {
    AppState& s = make();
    brain->isRunning = true;
    s.reopenApp(true);
    EXPECT_EQ(storedSetting("reopenToSettings"), JSONValue(true));
    EXPECT_EQ(relaunches, 0);  // not before the brain is down
    EXPECT_EQ(brain->stops, 0);
    runBackground();
    EXPECT_EQ(brain->stops, 1);
    EXPECT_EQ(relaunches, 1);
    EXPECT_EQ(quits, 1);
}

TEST_F(AppStateTest, ARelaunchThatCannotStartStaysRunningAndSaysWhy) {
    AppState& s = make();
    relaunchFailure = "/usr/bin/noravel: No such file or directory";
    s.reopenApp(true);
    runBackground();
    EXPECT_EQ(relaunches, 1);
    EXPECT_EQ(quits, 0);
    ASSERT_TRUE(s.lastError());
    EXPECT_NE(s.lastError()->find("No such file or directory"), std::string::npos);
    EXPECT_FALSE(storedSetting("reopenToSettings"));
    // It goes on with a brain of its own again.
    EXPECT_EQ(s.status(), ConnectionStatus::connecting());
    EXPECT_EQ(brain->ensures.size(), 1u);
}

TEST_F(AppStateTest, AnOnboardingRelaunchKeepsItsPageOnlyWhenTheNewProcessStarts) {
    AppState& s = make();
    s.reopenOnboarding(3, [](const std::string&) { FAIL() << "it started"; });
    EXPECT_EQ(storedSetting("onboardingResumePage"), JSONValue(int64_t{3}));
    runBackground();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(s.takeOnboardingResumePage(), 3);
    EXPECT_FALSE(storedSetting("onboardingResumePage"));
    EXPECT_EQ(s.takeOnboardingResumePage(), std::nullopt);

    // The dry run's session was on the stopped brain: it connects again.
    (void)connected();
    relaunchFailure = "no such program";
    std::vector<std::string> reasons;
    s.reopenOnboarding(4, [&reasons](const std::string& why) { reasons.push_back(why); });
    runBackground();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(reasons, std::vector<std::string>{"Noravel could not restart itself: no such program"});
    EXPECT_FALSE(storedSetting("onboardingResumePage"));
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(lastSession().starts, 1);
}

TEST_F(AppStateTest, UnreadableFilesStartEmptyAndAreKeptAside) {
    TemporaryFolder::write(historyFile, "[{\"id\":");
    TemporaryFolder::write(settingsFile, "{\"mode\":");
    AppState& s = make();
    EXPECT_TRUE(s.book().tasks().empty());
    EXPECT_EQ(s.settings().mode(), InputMode::background);
    size_t asides = 0;
    for (const auto& dir : {historyFile.parent_path(), settingsFile.parent_path()})
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            asides += entry.path().filename().string().find(".bad-") != std::string::npos;
    EXPECT_EQ(asides, 2u);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find("settings"), std::string::npos);
    EXPECT_NE(logged[1].find("task history"), std::string::npos);
    // The first change writes a new file; the old ones stay.
    s.settings().setCountdown(4);
    EXPECT_EQ(TemporaryFolder::read(settingsFile), R"({"countdown":4})");
}

}  // namespace
}  // namespace taluvar
