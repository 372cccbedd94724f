#include "app/shell/AppVoice.h"

#include "app/state/AppStateFixture.h"
#include "app/voice/VoiceFakes.h"

namespace taluvar::test {
namespace {

// The voice operations bound to an application state whose sessions are
// scripted; the voice side of the session is a fake of the test's own.
class AppVoiceTest : public AppStateTest {
  protected:
    std::shared_ptr<FakeVoiceBuddy> voiceBuddy = std::make_shared<FakeVoiceBuddy>();
    FakeVoiceSession voiceSession;
    std::unique_ptr<AppVoice> voice;

    void SetUp() override {
        make();
        AppVoice::Services s;
        s.buddy = voiceBuddy;
        s.microphone = desktop->platform().audioIn;
        s.speech = desktop->platform().speech;
        s.scheduler = scheduler;
        s.mainThread = mainThread;
        s.session = [this] { return &voiceSession; };
        voice = std::make_unique<AppVoice>(*state, std::move(s));
    }
};

TEST_F(AppVoiceTest, TheUsersStopGoesThroughTheVoiceToTheSessionAndQueuedRequestsGo) {
    state->setProvider("Demo");
    state->setAutoStartBrain(false);
    state->ask("open the mail", false);
    ASSERT_EQ(state->pendingText().size(), 1u) << state->lastError().value_or("");
    state->stop();
    EXPECT_TRUE(state->pendingText().empty());
    ASSERT_EQ(sessions.size(), 1u);
    // The voice stopped the session through its own side of it, not the state's plain path.
    EXPECT_EQ(voiceSession.calls(), (std::vector<std::string>{"userStop"}));
    EXPECT_EQ(sessions.back()->userStops, 0);
}

TEST_F(AppVoiceTest, WithoutASessionTheVoiceSeesNone) {
    // No connection yet: the voice operations must not reach a session that is not there.
    state->stop();
    EXPECT_TRUE(voiceSession.calls().empty());
}

TEST_F(AppVoiceTest, ADroppedVoiceLeavesTheStateItsPlainStop) {
    ScriptedSession& session = connected();
    voice.reset();
    state->stop();
    EXPECT_EQ(session.userStops, 1);
    EXPECT_TRUE(voiceSession.calls().empty());
}

}  // namespace
}  // namespace taluvar::test
