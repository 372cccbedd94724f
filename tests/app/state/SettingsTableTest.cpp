#include <map>

#include "AppStateFixture.h"
#include "app/state/SettingsTable.h"

namespace taluvar::test {
namespace {

using namespace std::chrono_literals;
using F = AppState::Field;

// A value other than each setting's start value, as the generic setter takes it.
const std::map<F, AppSettings::Value>& changedValues() {
    static const std::map<F, AppSettings::Value> values = {
        {F::mode, std::string("dry-run")},
        {F::brainURL, std::string("ws://127.0.0.1:9999/v1/session")},
        {F::provider, std::string("Anthropic")},
        {F::model, std::string("gpt-4o")},
        {F::customBaseURL, std::string("https://relay.example/v1")},
        {F::driveConsent, true},
        {F::confirmRisky, false},
        {F::countdown, int64_t{7}},
        {F::showBuddy, false},
        {F::followCursor, false},
        {F::speed, 0.9},
        {F::letModelSeeTaluvar, true},
        {F::onboarded, true},
        {F::autoStartBrain, true},  // connected() turns it off
        {F::voiceEngine, std::string("whisper")},
        {F::voiceLocale, std::string("de-DE")},
        {F::liveProvider, std::string("gemini")},
        {F::talkKey, std::string("fn")},
        {F::talkMode, std::string("toggle")},
        {F::customTalkKeyCode, int64_t{42}},
        {F::customTalkModifiers, int64_t{256}},
        {F::uiLanguage, std::string("de")},
    };
    return values;
}

bool sameConfig(const SessionConfig& a, const SessionConfig& b) {
    return a.brainURL == b.brainURL && a.mode == b.mode && a.driveConsent == b.driveConsent &&
           a.capture.includeOwnWindows == b.capture.includeOwnWindows &&
           a.confirmCountdown == b.confirmCountdown && a.speakLive == b.speakLive;
}

size_t buddyShows(const RecordingBuddy& buddy) {
    size_t n = 0;
    for (const std::string& call : buddy.calls)
        if (call.rfind("visible ", 0) == 0 || call.rfind("follow ", 0) == 0) ++n;
    return n;
}

// With a brain of this application running and a session up, each change
// gives exactly what its row names: brain restarts, a new session, the buddy,
// or only the next session's configuration.
TEST_F(AppStateTest, EachSettingChangeHasExactlyTheEffectOfItsRow) {
    for (const SettingRow& row : SettingsTable::rows()) {
        SCOPED_TRACE(std::string(row.key));
        auto value = changedValues().find(row.field);
        ASSERT_NE(value, changedValues().end()) << "no changed value for this row";

        state.reset();
        sessions.clear();
        backgroundWork.clear();
        std::filesystem::remove(settingsFile);
        brain = std::make_shared<ScriptedBrain>();
        buddy = std::make_shared<RecordingBuddy>();
        AppState& s = make();
        // The first session is let go once replaced: keep what is compared later.
        const SessionConfig firstConfig = connected().config;
        brain->isRunning = true;
        const size_t shows = buddyShows(*buddy);

        ASSERT_TRUE(s.settings().set(row.field, value->second));
        if (row.key.find('<') == std::string_view::npos) {
            EXPECT_TRUE(storedSetting(std::string(row.key)));
        }

        const SettingEffect effect = row.effect;
        const bool restarts =
            effect == SettingEffect::restartBrainNow || effect == SettingEffect::restartBrainAfterPause;
        EXPECT_EQ(backgroundWork.size(), effect == SettingEffect::restartBrainNow ? 1u : 0u);
        advance(2s);
        runBackground();
        advance(2s);
        runBackground();
        EXPECT_EQ(brain->stops, restarts ? 1 : 0);
        EXPECT_EQ(sessions.size(), restarts || effect == SettingEffect::reconnect ? 2u : 1u);
        EXPECT_EQ(buddyShows(*buddy) - shows, effect == SettingEffect::buddy ? 1u : 0u);

        if (effect == SettingEffect::nextSession) {
            // The next session is made with it, or made after the brain it asks for.
            s.connection().connect();
            const bool askedBrain = !brain->ensures.empty();
            const bool newConfig = sessions.size() == 2 && !sameConfig(firstConfig, sessions.back()->config);
            EXPECT_TRUE(askedBrain || newConfig);
        }
    }
}

TEST_F(AppStateTest, TheGenericSetterRefusesShownStateAndValuesOfAnotherType) {
    AppState& s = make();
    watch();
    EXPECT_FALSE(s.settings().set(F::draft, std::string("hello")));
    EXPECT_FALSE(s.settings().set(F::showBuddy, std::string("false")));
    EXPECT_FALSE(s.settings().set(F::countdown, 7.0));
    EXPECT_FALSE(s.settings().set(F::mode, std::string("sideways")));
    EXPECT_FALSE(s.settings().set(F::customTalkKeyCode, int64_t{-1}));
    EXPECT_TRUE(signalled.empty());
    EXPECT_TRUE(s.settings().showBuddy());
    EXPECT_EQ(s.settings().mode(), InputMode::background);
}

}  // namespace
}  // namespace taluvar::test
