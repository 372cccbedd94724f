#include "app/shell/AppVoice.h"

#include "app/shell/ClientSessionBinding.h"
#include "app/state/AppStateFixture.h"
#include "app/voice/VoiceFakes.h"
#include "client/session/ClientSession.h"
#include "support/session/ScriptedLink.h"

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
    state->settings().setProvider("Demo");
    state->settings().setAutoStartBrain(false);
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

// The voice over the application's real client session, whose brain link the test plays.
class AppVoiceOverSessionTest : public AppStateTest {
  protected:
    std::shared_ptr<FakeVoiceBuddy> voiceBuddy = std::make_shared<FakeVoiceBuddy>();
    ClientSessionBinding* binding = nullptr;
    support::ScriptedLink* link = nullptr;
    std::unique_ptr<AppVoice> voice;

    void SetUp() override {
        makeOtherSession = [this](const SessionConfig& c) {
            SessionConfig config;
            config.brainURL = c.brainURL;
            config.mode = c.mode;
            config.captureEnabled = false;
            SessionServices services;
            services.platform = desktop->platform();
            services.mainThread = mainThread;
            services.scheduler = scheduler;
            services.makeLink = [this](const std::string&) {
                auto made = std::make_unique<support::ScriptedLink>(mainThread);
                link = made.get();
                return made;
            };
            auto made =
                std::make_unique<ClientSessionBinding>(ClientSession::make(config, nullptr, services));
            binding = made.get();
            return made;
        };
        make();
        AppVoice::Services s;
        s.buddy = voiceBuddy;
        s.microphone = desktop->platform().audioIn;
        s.speech = desktop->platform().speech;
        s.scheduler = scheduler;
        s.mainThread = mainThread;
        s.session = [this] { return static_cast<VoiceSession*>(binding); };
        voice = std::make_unique<AppVoice>(*state, std::move(s));
    }
    void TearDown() override {
        voice.reset();
        state->connection().shutdown();
        mainThread->runPending();
    }
    void talk(int chunks) {
        AudioInputBuffer buffer;
        buffer.samples.assign(960 * static_cast<size_t>(chunks), 100);
        desktop->feedMicrophone(buffer);
    }
};

TEST_F(AppVoiceOverSessionTest, TalkDuringTheHandshakeReachesTheBrainAfterSessionCreatedInOrder) {
    keychain->save("sk-open", "OPENAI_API_KEY");  // the brain hears the audio itself
    state->settings().setAutoStartBrain(false);
    ASSERT_FALSE(state->usesLocalVoice());
    voice->controller().startListening();
    ASSERT_NE(link, nullptr);
    talk(2);
    link->open();
    mainThread->runPending();
    talk(1);
    EXPECT_TRUE(link->frames().empty()) << "no audio before the brain names the session";

    link->deliver("session.created", JSONValue::object({{"session", JSONValue("s1")}}));
    mainThread->runPending();
    ASSERT_TRUE(state->status().is(ConnectionStatus::Kind::connected));
    talk(1);
    voice->controller().stopListening();
    mainThread->runPending();

    std::vector<uint32_t> seqs;
    for (const MediaFrame& frame : link->frames()) seqs.push_back(frame.seq);
    EXPECT_EQ(seqs, (std::vector<uint32_t>{1, 2, 3, 4})) << "every chunk counted is sent, in order";
    EXPECT_EQ(voice->controller().audioSeq(), 4u);
    EXPECT_EQ(link->envelopes("input.audio.end").size(), 1u);
}

}  // namespace
}  // namespace taluvar::test
