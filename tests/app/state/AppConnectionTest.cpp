// Connecting to the brain and the session's reports.
#include "AppStateFixture.h"

namespace taluvar {
namespace {

using test::AppStateTest;
using Outcome = BrainControl::Outcome;

TEST_F(AppStateTest, WithoutAutomaticStartOrALocalAddressTheSessionOpensAtOnce) {
    for (const char* url : {"ws://10.1.2.3:8765/v1/session", "ws://127.0.0.1:8765/v1/session"}) {
        SCOPED_TRACE(url);
        AppState& s = make();
        s.settings().setBrainURL(url);
        s.settings().setAutoStartBrain(std::string(url).find("10.1.2.3") != std::string::npos);
        const size_t before = sessions.size();
        s.connection().connect();
        EXPECT_TRUE(brain->ensures.empty());
        ASSERT_EQ(sessions.size(), before + 1);
        EXPECT_EQ(lastSession().starts, 1);
        EXPECT_EQ(lastSession().config.brainURL, url);
        EXPECT_EQ(s.status(), ConnectionStatus::connecting());
    }
}

TEST_F(AppStateTest, ALocalBrainIsEnsuredWithTheKeysAndSettingsFirst) {
    keychain->save("sk-open", "OPENAI_API_KEY");
    keychain->save("sk-gem", "GEMINI_API_KEY");
    AppState& s = make();
    s.settings().setCustomBaseURL("https://dashscope-intl.aliyuncs.com/compatible-mode/v1", "Qwen");
    s.settings().setModel("  ");
    s.connection().connect();
    EXPECT_EQ(s.status(), ConnectionStatus::connecting());
    EXPECT_EQ(s.brainNote(), "Starting the brain");
    EXPECT_TRUE(sessions.empty());
    ASSERT_EQ(brain->ensures.size(), 1u);
    const auto& e = brain->ensures.front();
    EXPECT_EQ(e.url, "ws://127.0.0.1:8765/v1/session");
    EXPECT_EQ(e.spec, "openai:gpt-6-luna");  // a blank model takes the provider's default
    EXPECT_EQ(e.keys, (std::map<std::string, std::string>{
                          {"OPENAI_API_KEY", "sk-open"},
                          {"GEMINI_API_KEY", "sk-gem"},
                          {"TALUVAR_QWEN_BASE_URL", "https://dashscope-intl.aliyuncs.com/compatible-mode/v1"},
                          {"TALUVAR_RISK_CHECK", "mutating"},
                          {"TALUVAR_APP_RESPONSE_TIMEOUT_S", "0.5"},
                      }));
    brain->answer(Outcome::started());
    EXPECT_FALSE(s.brainNote());
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(lastSession().starts, 1);
}

TEST_F(AppStateTest, TheBrainsEnvironmentFollowsTheSafetyAndSpeedSettings) {
    AppState& s = make();
    s.settings().setConfirmRisky(false);
    const std::pair<double, const char*> speeds[] = {{0, "1.2"},   {0.2499, "1.2"}, {0.25, "0.5"},
                                                     {0.5, "0.5"}, {0.75, "0.5"},   {0.7501, "0.25"},
                                                     {1, "0.25"}};
    for (const auto& [speed, timeout] : speeds) {
        s.settings().setSpeed(speed);
        auto keys = s.connection().keychainKeys();
        EXPECT_EQ(keys.at("TALUVAR_APP_RESPONSE_TIMEOUT_S"), timeout) << speed;
        EXPECT_EQ(keys.at("TALUVAR_RISK_CHECK"), "off");
        EXPECT_EQ(keys.size(), 2u);
    }
}

TEST_F(AppStateTest, BrainCheckOutcomes) {
    AppState& s = make();
    // Someone else's brain already listens.
    s.connection().connect();
    brain->answer(Outcome::alreadyRunning());
    EXPECT_EQ(s.brainNote(), "Using the brain already running at ws://127.0.0.1:8765/v1/session");
    EXPECT_EQ(sessions.size(), 1u);

    // Ours already runs: no note.
    brain->isRunning = true;
    s.connection().connect();
    EXPECT_FALSE(s.brainNote());
    brain->answer(Outcome::alreadyRunning());
    EXPECT_FALSE(s.brainNote());
    EXPECT_EQ(sessions.size(), 2u);

    // A failed start: unreachable with the explanation, queue dropped, no session.
    brain->isRunning = false;
    keychain->save("k", "OPENAI_API_KEY");
    lastSession().events.disconnected({DisconnectReason::Kind::closed, "gone"});
    s.ask("open the files", true);
    ASSERT_EQ(s.pendingText().size(), 1u);
    brain->answer(Outcome::failed("Noravel could not find its brain."));
    EXPECT_EQ(s.brainNote(), "Noravel could not find its brain.");
    EXPECT_EQ(s.status(), ConnectionStatus::unreachable("Noravel could not find its brain."));
    EXPECT_TRUE(s.pendingText().empty());
    EXPECT_EQ(sessions.size(), 2u);
}

TEST_F(AppStateTest, TheSessionGetsTheUsersSettings) {
    keychain->save("k", "OPENAI_API_KEY");
    AppState& s = make();
    s.settings().setAutoStartBrain(false);
    s.settings().setLetModelSeeTaluvar(true);
    s.settings().setCountdown(7);
    s.settings().setDriveConsent(true);
    s.settings().setMode(InputMode::drive);
    s.settings().setBrainURL("not an address");
    s.connection().connect();
    const SessionConfig& c = lastSession().config;
    EXPECT_EQ(c.brainURL, "ws://127.0.0.1:8765/v1/session");  // an address that does not parse: the default
    EXPECT_EQ(c.mode, InputMode::drive);
    EXPECT_TRUE(c.driveConsent);
    EXPECT_TRUE(c.capture.includeOwnWindows);
    EXPECT_EQ(c.confirmCountdown, 7.0);
    EXPECT_TRUE(c.speakLive);
    EXPECT_EQ(buddy->calls.back(), "capture true");

    // The microphone is active while listening or live, and not once the state is gone.
    auto mic = lastSession().isMicActive;
    EXPECT_FALSE(mic());
    s.setListeningFlag(true);
    EXPECT_TRUE(mic());
    s.setListeningFlag(false);
    s.setLiveFlag(true);
    EXPECT_TRUE(mic());

    // The buddy's stop button stops everything: through the voice operations
    // when they are there, else the queue and the session.
    ASSERT_TRUE(buddy->onStop);
    s.ask("queued", false);
    ASSERT_EQ(s.pendingText().size(), 1u);
    buddy->onStop();
    EXPECT_EQ(lastSession().userStops, 1);
    EXPECT_TRUE(s.pendingText().empty());
    test::RecordingVoice voice;
    s.setVoice(&voice);
    buddy->onStop();
    EXPECT_EQ(voice.calls, std::vector<std::string>{"stop"});
    EXPECT_EQ(lastSession().userStops, 1);
    s.setVoice(nullptr);
    state.reset();
    EXPECT_FALSE(mic());
}

TEST_F(AppStateTest, QueuedRequestsGoOutInOrderOnceTheBrainAnswers) {
    keychain->save("k", "OPENAI_API_KEY");
    AppState& s = make();
    s.settings().setAutoStartBrain(false);
    s.ask("first", false);
    ASSERT_EQ(sessions.size(), 1u);
    s.ask("second", false);  // connecting: queued without a second connection
    EXPECT_EQ(sessions.size(), 1u);
    EXPECT_TRUE(lastSession().sent.empty());
    lastSession().events.connected(SessionCreated{"s1"});
    EXPECT_EQ(s.status(), ConnectionStatus::connected());
    EXPECT_EQ(lastSession().sent, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(s.pendingText().empty());
    EXPECT_TRUE(lastSession().liveStarts.empty());
}

TEST_F(AppStateTest, CloudLiveResumesAfterAReconnect) {
    keychain->save("o", "OPENAI_API_KEY");
    AppState& s = make();
    s.setLiveFlag(true);
    connected();
    EXPECT_EQ(lastSession().liveStarts, std::vector<std::string>{"openai-realtime:gpt-realtime-2.1"});
    // Not when the hands-free loop runs on this computer.
    s.setLocalLiveActive(true);
    connected();
    EXPECT_TRUE(lastSession().liveStarts.empty());
}

TEST_F(AppStateTest, ALostLinkIsReportedAndDropsTheQueue) {
    test::RecordingVoice voice;
    AppState& s = make();
    s.setVoice(&voice);
    test::ScriptedSession& session = connected();
    s.setLiveFlag(true);
    session.events.disconnected({DisconnectReason::Kind::closed, "the brain closed the connection"});
    EXPECT_EQ(s.status(), ConnectionStatus::unreachable("the brain closed the connection"));
    EXPECT_EQ(s.brainNote(), "Lost the connection to the brain. Press Retry.");
    EXPECT_FALSE(s.lastError());
    EXPECT_EQ(voice.calls, std::vector<std::string>{"endLive quiet keep"});

    // Drive without Input Monitoring: the error and its remedy, no brain note.
    connected();
    s.setLiveFlag(false);
    lastSession().events.disconnected({DisconnectReason::Kind::inputMonitoringMissing, "no XInput 2"});
    EXPECT_FALSE(s.brainNote());
    ASSERT_TRUE(s.lastError());
    EXPECT_NE(s.lastError()->find("Input Monitoring"), std::string::npos);
    EXPECT_EQ(s.lastErrorAction(), ErrorAction::grantInputMonitoring);
    EXPECT_EQ(voice.calls.size(), 1u);

    // The kind decides, not the words: a closed link that names Input Monitoring is a lost link.
    s.setLastError(std::nullopt, std::nullopt);
    connected();
    lastSession().events.disconnected(
        {DisconnectReason::Kind::closed, "closed: Drive requires Input Monitoring"});
    EXPECT_EQ(s.brainNote(), "Lost the connection to the brain. Press Retry.");
    EXPECT_FALSE(s.lastError());
    EXPECT_FALSE(s.lastErrorAction());
    s.setVoice(nullptr);
}

TEST_F(AppStateTest, ReportsOfAReplacedSessionAreDropped) {
    test::RecordingVoice voice;
    AppState& s = make();
    s.setVoice(&voice);
    test::ScriptedSession& old = connected();
    SessionEvents stale = old.events;
    connected();
    mainThread->runPending();  // the old session is let go
    stale.disconnected({DisconnectReason::Kind::closed, "gone"});
    stale.error(ErrorEvent{"x", "boom"});
    stale.liveState(LiveState{false, std::nullopt, std::nullopt, "no_key"});
    stale.captureError(CaptureError{std::nullopt, "permission declined", CaptureError::Kind::denied});
    stale.connected(SessionCreated{"s0"});
    EXPECT_EQ(s.status(), ConnectionStatus::connected());
    EXPECT_FALSE(s.lastError());
    EXPECT_FALSE(s.liveError());
    // The others still count, from any session.
    stale.label(LabelUpdated{"Working", std::nullopt});
    EXPECT_EQ(s.label(), BuddyState::working);
    stale.userStopped();
    EXPECT_EQ(voice.calls, std::vector<std::string>{"endLive quiet clear"});
    s.setVoice(nullptr);
}

TEST_F(AppStateTest, LabelsMapToBuddyStates) {
    AppState& s = make();
    test::ScriptedSession& session = connected();
    const std::pair<const char*, BuddyState> labels[] = {
        {"Waiting for you", BuddyState::waiting}, {"waiting for you", BuddyState::idle},
        {"Thinking", BuddyState::thinking},       {"Done", BuddyState::idle},
        {"Paused", BuddyState::paused},           {"", BuddyState::idle}};
    for (const auto& [label, expected] : labels) {
        session.events.label(LabelUpdated{label, "detail"});
        EXPECT_EQ(s.label(), expected) << label;
    }
}

TEST_F(AppStateTest, LiveStateReports) {
    test::RecordingVoice voice;
    AppState& s = make();
    s.setVoice(&voice);
    test::ScriptedSession& session = connected();
    struct Case {
        LiveState report;
        std::optional<std::string> detail;
    };
    const Case on[] = {
        {{true, "openai-realtime:gpt-realtime-2.1", 2.4, std::nullopt}, "gpt-realtime-2.1 · 2 fps"},
        {{true, std::nullopt, std::nullopt, std::nullopt}, " · 1 fps"},
        {{true, "gemini-live:gemini-4-live::", 2.5, std::nullopt}, "gemini-4-live · 3 fps"},
        {{true, "handsfree:auto", 4, std::nullopt}, "Hands-free · listening"},
        {{true, "x", std::numeric_limits<double>::infinity(), std::nullopt}, "x · 1 fps"},
        {{true, "x", std::nan(""), std::nullopt}, "x · 1 fps"},
        {{true, "x", 1e300, std::nullopt}, "x · 1 fps"},
        {{true, "x", 9.2e17, std::nullopt}, "x · 920000000000000000 fps"},
        {{true, "x", -0.4, std::nullopt}, "x · 0 fps"},
    };
    for (const Case& c : on) {
        session.events.liveState(c.report);
        EXPECT_EQ(s.liveDetail(), c.detail);
    }
    EXPECT_TRUE(voice.calls.empty());

    // An error is shown and said; Live off then ends cloud Live, keeping the error.
    s.setLiveFlag(true);
    buddy->calls.clear();
    session.events.liveState(LiveState{false, std::nullopt, std::nullopt, "no_key"});
    EXPECT_EQ(s.liveError(), "friendly no_key");
    EXPECT_EQ(buddy->calls, (std::vector<std::string>{"error friendly no_key", "say friendly no_key"}));
    EXPECT_EQ(voice.calls, std::vector<std::string>{"endLive quiet keep"});
    // On again without an error clears it.
    session.events.liveState(LiveState{true, "x", 1, std::nullopt});
    EXPECT_FALSE(s.liveError());
    // Off without an error, and the on-device loop is left alone.
    session.events.liveState(LiveState{false, std::nullopt, std::nullopt, std::nullopt});
    EXPECT_EQ(voice.calls.back(), "endLive quiet clear");
    s.setLocalLiveActive(true);
    session.events.liveState(LiveState{false, std::nullopt, std::nullopt, std::nullopt});
    EXPECT_EQ(voice.calls.size(), 2u);
    s.setVoice(nullptr);
}

TEST_F(AppStateTest, CaptureErrorsThatArePermissionsShowTheirRemedy) {
    using Kind = CaptureError::Kind;
    AppState& s = make();
    test::ScriptedSession& session = connected();
    // The kind decides, not the words.
    for (const char* message :
         {"the display went away", "The user DECLINED access", "no Permission to read the screen"}) {
        session.events.captureError(CaptureError{std::nullopt, message, Kind::failed});
        EXPECT_FALSE(s.lastError()) << message;
    }
    session.events.captureError(CaptureError{std::nullopt, "the X server went away", Kind::denied});
    EXPECT_EQ(s.lastErrorAction(), ErrorAction::grantScreen);
    s.setLastError(std::nullopt, std::nullopt);
    // A probe that finds the screen unreadable shows the remedy for any failure.
    desktop->setScreenPermission(false);
    session.events.captureError(CaptureError{1, "no display to capture", Kind::failed});
    EXPECT_EQ(s.lastErrorAction(), ErrorAction::grantScreen);
    ASSERT_TRUE(s.lastError());
    EXPECT_EQ(s.lastError()->rfind("Screen capture is blocked.", 0), 0u);
}

TEST_F(AppStateTest, TypingAModelNameRestartsTheBrainOnceAfterTheLastChange) {
    AppState& s = make();
    brain->isRunning = true;
    for (const char* typed : {"g", "gp", "gpt", "gpt-4", "gpt-4o"}) {
        s.settings().typeModel(typed);
        advance(std::chrono::milliseconds(300));
    }
    EXPECT_TRUE(backgroundWork.empty());
    advance(std::chrono::milliseconds(400));
    ASSERT_EQ(backgroundWork.size(), 1u);
    runBackground();
    EXPECT_EQ(brain->stops, 1);
    EXPECT_EQ(brain->ensures.size(), 1u);
    advance(std::chrono::seconds(5));
    EXPECT_EQ(brain->stops, 1);
}

TEST_F(AppStateTest, AChangedKeyWithNothingRunningOnlyClearsTheErrors) {
    AppState& s = make();
    s.setLastError("x", ErrorAction::openModels);
    s.setLiveError("y");
    s.settings().typeModel("gpt-4o");
    s.settings().keyChanged();  // also cancels the pending restart
    EXPECT_FALSE(s.lastError() || s.lastErrorAction() || s.liveError());
    EXPECT_TRUE(sessions.empty() && brain->ensures.empty() && backgroundWork.empty());
    advance(std::chrono::seconds(1));
    EXPECT_TRUE(backgroundWork.empty() && sessions.empty());
}

TEST_F(AppStateTest, LogLinesGoToTheLog) {
    AppState& s = make();
    test::ScriptedSession& session = connected();
    session.events.log("connected to brain, mode background");
    EXPECT_EQ(logged.back(), "connected to brain, mode background");
    (void)s;
}

}  // namespace
}  // namespace taluvar
