#include "app/voice/VoiceController.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/voice/VoiceFakes.h"
#include "backends/sim/ManualDispatcher.h"
#include "backends/sim/ManualScheduler.h"
#include "backends/sim/SimDesktop.h"

namespace taluvar {
namespace {

using namespace std::chrono_literals;
using Calls = std::vector<std::string>;

// Constant samples give a known level: 8000 is loud speech (0.75), 150 a
// murmur (0.064: not an onset, but voice), 0 silence.
constexpr int16_t loud = 8000, murmur = 150, quiet = 0;

const std::string micOff =
    "Microphone access is off. Check that a microphone is connected and not muted in your sound settings.";
const std::string speechOff =
    "On-device speech recognition needs the English speech model. Install the package pocketsphinx-en-us.";

// A voice controller over the simulated microphone and speech, with a
// manual steady clock and main thread.
struct VoiceRig {
    std::shared_ptr<sim::SimDesktop> desktop = sim::SimDesktop::create();
    Platform platform = desktop->platform();
    std::shared_ptr<sim::ManualScheduler> clock = std::make_shared<sim::ManualScheduler>(100);
    std::shared_ptr<sim::ManualDispatcher> main = std::make_shared<sim::ManualDispatcher>();
    test::FakeVoiceHost host;
    std::shared_ptr<test::FakeVoiceBuddy> buddy = std::make_shared<test::FakeVoiceBuddy>();
    std::unique_ptr<VoiceController> voice;

    VoiceRig() {
        speechRecognizer(true, true);
        voice = std::make_unique<VoiceController>(
            VoiceController::Services{&host, buddy, platform.audioIn, platform.speech, clock, main});
    }
    // A recogniser's end keeps it alive on the clock until its 4 s timeout has passed.
    ~VoiceRig() {
        clock->advance(5s);
        main->runPending();
    }
    void speechRecognizer(bool onDevice, bool available) {
        desktop->setSpeechLocales({{"en-US", "English"}}, {{"en-US", onDevice, available}}, "en-US",
                                  {"en-US"});
    }
    // One buffer from the microphone, handed on at once (the test is the audio thread).
    void feed(int16_t value, size_t samples = 960) {
        AudioInputBuffer buffer;
        buffer.samples.assign(samples, value);
        desktop->feedMicrophone(buffer);
    }
    // One 40 ms chunk of the listening loop, run on the main thread as it arrives.
    void chunk(int16_t value) {
        clock->advance(40ms);
        feed(value);
        main->runPending();
    }
    void chunks(int n, int16_t value) {
        for (int i = 0; i < n; ++i) chunk(value);
    }
    size_t count(const std::string& call) const {
        auto calls = desktop->calls();
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
    }
    void recognise(std::optional<std::string> text) {
        auto task = desktop->lastRecognitionTask();
        ASSERT_TRUE(task);
        if (text) {
            task->handler(RecognitionResult{*text, true}, std::nullopt);
        } else {
            task->handler(std::nullopt, PlatformError{"no speech"});
        }
        main->runPending();
    }
    Calls session() const { return host.session ? host.session->calls() : Calls{}; }
};

struct VoiceFixture : ::testing::Test, VoiceRig {};

// ---- push-to-talk through the brain

TEST_F(VoiceFixture, PushToTalkStreamsNumberedFramesAndThenEndsTheAudio) {
    host.session = std::make_unique<test::FakeVoiceSession>();
    host.connected();
    voice->startListening();
    EXPECT_EQ(host.connects, 0);
    EXPECT_TRUE(host.listeningValue);
    EXPECT_EQ(buddy->last(), "set listening");

    feed(loud, 960 * 2 + 500);  // two whole chunks; the rest waits
    voice->stopListening();
    EXPECT_FALSE(host.listeningValue);
    EXPECT_EQ(buddy->last(), "set thinking");
    EXPECT_EQ(session(), (Calls{"resumeInput", "frame 1", "frame 2", "frame 3", "endAudio"}));
    auto frames = host.session->sent();
    ASSERT_EQ(frames.size(), 3u);
    for (const auto& f : frames) {
        EXPECT_EQ(f.kind, MediaFrame::Kind::pcm16);
        EXPECT_EQ(f.ts, 12.5);
    }
    EXPECT_EQ(frames[0].payload.size(), 1920u);
    EXPECT_EQ(frames[2].payload.size(), 1000u) << "the last chunk is shorter";
    EXPECT_EQ(frames[0].payload[0], 8000 & 0xFF);
    EXPECT_EQ(frames[0].payload[1], 8000 >> 8);
    EXPECT_EQ(count("audioIn.stop"), 1u);

    // The numbering goes on from one talk to the next.
    voice->startListening();
    feed(loud);
    voice->stopListening();
    EXPECT_EQ(host.session->sent().back().seq, 4u);
}

TEST_F(VoiceFixture, PushToTalkConnectsAgainWhileConnectingAndCountsAudioThatGoesNowhere) {
    host.onConnect = [] {};  // the brain is still being started: no session yet
    voice->startListening();
    EXPECT_EQ(host.connects, 1);
    feed(loud, 960 * 2);
    voice->stopListening();
    EXPECT_EQ(buddy->last(), "set thinking") << "thinking all the same";
    EXPECT_EQ(voice->audioSeq(), 2u);

    host.onConnect = [this] { host.statusValue = ConnectionStatus::connecting(); };
    host.session = std::make_unique<test::FakeVoiceSession>();
    host.statusValue = ConnectionStatus::connecting();
    voice->sessionChanged();
    voice->startListening();
    EXPECT_EQ(host.connects, 2) << "connecting starts over for a talk";
    feed(loud);
    voice->stopListening();
    EXPECT_EQ(session(), (Calls{"resumeInput", "frame 3", "endAudio"})) << "the gap shows";
}

TEST_F(VoiceFixture, ARefusedMicrophoneIsSaidRatherThanLookingLikeListening) {
    for (auto permission : {MicrophonePermission::denied, MicrophonePermission::restricted}) {
        desktop->setMicrophonePermission(permission);
        for (bool local : {false, true}) {
            host.localVoice = local;
            buddy->log.clear();
            voice->startListening();
            EXPECT_FALSE(host.listeningValue);
            EXPECT_EQ(buddy->log, (Calls{"error Microphone unavailable", "say " + micOff}));
        }
    }
    EXPECT_EQ(count("audioIn.start 1024"), 0u);
    EXPECT_EQ(host.connects, 0);

    // A microphone that does not start.
    desktop->setMicrophonePermission(MicrophonePermission::authorized);
    desktop->failCall("audioIn.start", PlatformError{"no source"});
    host.localVoice = false;
    buddy->log.clear();
    voice->startListening();
    EXPECT_FALSE(host.listeningValue);
    EXPECT_EQ(buddy->log, Calls{"error Microphone unavailable"});
}

// ---- Live

TEST_F(VoiceFixture, LiveStartsOnceIgnoresTheTalkKeyAndStopsTheBrainsLive) {
    host.liveProviderValue = "openai-realtime:gpt-realtime-2.1";
    host.keys = {"OPENAI_API_KEY"};
    host.session = std::make_unique<test::FakeVoiceSession>();
    host.connected();
    voice->setLive(false);
    EXPECT_EQ(count("audioIn.start 1024"), 0u) << "off while off does nothing";

    voice->setLive(true);
    voice->setLive(true);
    EXPECT_TRUE(host.liveValue);
    EXPECT_FALSE(host.localLive);
    EXPECT_EQ(host.liveDetail, "Starting");
    EXPECT_EQ(buddy->last(), "set listening");
    EXPECT_EQ(count("audioIn.start 1024"), 1u);

    voice->startListening();
    voice->stopListening();
    EXPECT_FALSE(host.listeningValue);
    feed(loud, 960 * 2);
    voice->setLive(false);
    EXPECT_FALSE(host.liveValue);
    EXPECT_EQ(host.liveDetail, std::nullopt);
    EXPECT_EQ(buddy->last(), "set idle");
    EXPECT_EQ(session(),
              (Calls{"startLive openai-realtime:gpt-realtime-2.1", "frame 1", "frame 2", "stopLive"}));
    feed(loud);
    EXPECT_EQ(host.session->sent().size(), 2u) << "the microphone is off";
}

TEST_F(VoiceFixture, LiveWhileConnectingWaitsForTheSessionAndWithoutOneConnects) {
    host.liveProviderValue = "gemini-live:gemini-4-live";
    host.keys = {"GEMINI_API_KEY"};
    host.session = std::make_unique<test::FakeVoiceSession>();
    host.statusValue = ConnectionStatus::connecting();
    voice->setLive(true);
    EXPECT_TRUE(host.liveValue);
    EXPECT_EQ(host.connects, 0) << "the connected report starts it";
    EXPECT_EQ(session(), Calls{});
    voice->setLive(false);

    host.session.reset();
    host.statusValue = ConnectionStatus::off();
    voice->setLive(true);
    EXPECT_EQ(host.connects, 1);
    feed(loud);
    EXPECT_EQ(session(), Calls{"frame 1"}) << "frames go to the session connect() made";
}

TEST_F(VoiceFixture, LiveDuringPushToTalkEndsTheTalkFirst) {
    host.liveProviderValue = "gemini-live:gemini-4-live";
    host.keys = {"GEMINI_API_KEY"};
    host.session = std::make_unique<test::FakeVoiceSession>();
    host.connected();
    voice->startListening();
    feed(loud, 500);
    voice->setLive(true);
    EXPECT_FALSE(host.listeningValue);
    EXPECT_TRUE(host.liveValue);
    EXPECT_EQ(session(),
              (Calls{"resumeInput", "frame 1", "endAudio", "startLive gemini-live:gemini-4-live"}));
}

TEST_F(VoiceFixture, LiveThatCannotStartSaysWhyAndSendsNothing) {
    struct Case {
        const char* name;
        std::function<void(VoiceRig&)> arrange;
        std::optional<std::string> liveError;
        std::optional<std::string> lastError;
        std::optional<ErrorAction> action;
        Calls buddy;
    };
    const std::string gemini =
        "Gemini Live needs GEMINI_API_KEY. Add it in Settings > Models, or switch Live to Automatic.";
    const std::string openai =
        "OpenAI Realtime needs OPENAI_API_KEY. Add it in Settings > Models, or switch Live to Automatic.";
    const std::string screen = "Noravel needs Screen Recording permission to see your screen.";
    const Case cases[] = {
        {"microphone refused",
         [](VoiceRig& f) { f.desktop->setMicrophonePermission(MicrophonePermission::denied); },
         micOff,
         std::nullopt,
         std::nullopt,
         {"error Microphone unavailable"}},
        {"no screen",
         [](VoiceRig& f) { f.host.screen = false; },
         screen,
         screen,
         ErrorAction::grantScreen,
         {}},
        {"gemini without its key",
         [](VoiceRig& f) {
             f.host.providerValue = "gemini";
             f.host.liveProviderValue = "gemini-live:x";
         },
         gemini,
         std::nullopt,
         std::nullopt,
         {"say " + gemini}},
        {"openai without its key",
         [](VoiceRig& f) { f.host.liveProviderValue = "openai:x"; },
         openai,
         std::nullopt,
         std::nullopt,
         {"say " + openai}},
        {"hands-free without the planner's key",
         [](VoiceRig& f) {
             f.host.liveProviderValue = "handsfree:auto";
             f.host.missing = "Claude needs a key. Paste it in Settings > Models.";
         },
         "Claude needs a key. Paste it in Settings > Models.",
         "Claude needs a key. Paste it in Settings > Models.",
         ErrorAction::openModels,
         {"say Claude needs a key. Paste it in Settings > Models."}},
        {"microphone does not start",
         [](VoiceRig& f) {
             f.host.liveProviderValue = "realtime:x";
             f.desktop->failCall("audioIn.start", PlatformError{"no source"});
         },
         "Microphone unavailable",
         std::nullopt,
         std::nullopt,
         {"error Microphone unavailable"}},
    };
    for (const Case& c : cases) {
        VoiceRig f;
        f.host.session = std::make_unique<test::FakeVoiceSession>();
        f.host.connected();
        f.host.lastError = "an old error";
        c.arrange(f);
        f.voice->setLive(true);
        EXPECT_FALSE(f.host.liveValue) << c.name;
        EXPECT_EQ(f.host.liveError, c.liveError) << c.name;
        EXPECT_EQ(f.host.lastError, c.lastError) << c.name;
        EXPECT_EQ(f.host.lastErrorAction, c.action) << c.name;
        EXPECT_EQ(f.buddy->log, c.buddy) << c.name;
        EXPECT_EQ(f.session(), Calls{}) << c.name;
    }
}

TEST_F(VoiceFixture, StopDropsEverythingPausesAndASecondStopClearsTheFigure) {
    host.session = std::make_unique<test::FakeVoiceSession>();
    host.connected();
    voice->startListening();
    buddy->current = BuddyState::working;
    voice->stop();
    EXPECT_FALSE(host.listeningValue);
    EXPECT_EQ(host.drops, 1);
    EXPECT_EQ(count("audioIn.stop"), 1u);
    EXPECT_EQ(buddy->last(), "set paused \"Paused\"");
    voice->stop();
    EXPECT_EQ(buddy->last(), "set idle \"\"");
    EXPECT_EQ(session(), (Calls{"resumeInput", "userStop", "userStop"}));

    host.liveProviderValue = "realtime:x";
    voice->setLive(true);
    voice->stop();
    EXPECT_FALSE(host.liveValue);
    EXPECT_EQ(session().back(), "userStop");
    EXPECT_EQ(session()[3], "startLive realtime:x");
    EXPECT_EQ(session()[4], "stopLive");
}

TEST(VoiceController, FriendlyLiveErrors) {
    const std::pair<const char*, const char*> cases[] = {
        {"no_key", "Live needs an API key for the selected provider. Add one in Settings > Models."},
        {"no_key: gemini", "no_key: gemini"},
        {"audio.NO_STT for this provider",
         "No cloud speech key found. Switch Live to Automatic or use on-device speech recognition."},
        {"no_stt",
         "No cloud speech key found. Switch Live to Automatic or use on-device speech recognition."},
        {"rate limited", "rate limited"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(VoiceController::friendlyLiveError(code), text) << code;
}

// ---- push-to-talk on this computer

TEST_F(VoiceFixture, OnDevicePushToTalkHandsTheRecognisedTextOnAsARequest) {
    host.localVoice = true;
    voice->startListening();
    EXPECT_EQ(host.connects, 1);
    EXPECT_TRUE(host.listeningValue);
    ASSERT_TRUE(voice->hearing());
    feed(loud, 960 * 3 + 10);
    desktop->lastRecognitionTask()->handler(RecognitionResult{"open the", false}, std::nullopt);
    main->runPending();
    EXPECT_EQ(buddy->last(), "transcript open the");

    voice->stopListening();
    EXPECT_FALSE(host.listeningValue);
    EXPECT_TRUE(voice->finishing());
    EXPECT_EQ(buddy->last(), "set thinking");
    EXPECT_EQ(desktop->lastRecognitionTask()->samples.size(), 960u * 3 + 10) << "the last chunk too";
    EXPECT_TRUE(desktop->lastRecognitionTask()->ended);
    recognise("open the settings");
    EXPECT_FALSE(voice->finishing());
    EXPECT_EQ(host.asked, Calls{"open the settings"});
    EXPECT_EQ(buddy->last(), "transcript open the settings");
    EXPECT_EQ(session(), Calls{"resumeInput"}) << "no audio goes to the brain";
}

TEST_F(VoiceFixture, OnDevicePushToTalkFailures) {
    host.localVoice = true;
    desktop->setSpeechAuthorization(SpeechAuthorization::notDetermined);
    voice->startListening();
    EXPECT_EQ(count("speech.requestAuthorization"), 1u);
    EXPECT_FALSE(host.listeningValue);
    EXPECT_EQ(buddy->log, Calls{}) << "the system asks; nothing else";

    desktop->setSpeechAuthorization(SpeechAuthorization::denied);
    voice->startListening();
    EXPECT_EQ(buddy->log, (Calls{"error Speech recognition is off", "say " + speechOff}));

    desktop->setSpeechAuthorization(SpeechAuthorization::authorized);
    speechRecognizer(false, false);
    for (const char* engine : {"mac", "auto"}) {
        buddy->log.clear();
        host.voiceEngineValue = engine;
        voice->startListening();
        EXPECT_FALSE(host.listeningValue);
        EXPECT_EQ(buddy->log.at(0), "error Language not available on this computer");
        EXPECT_EQ(buddy->log.at(1),
                  std::string(engine) == "mac"
                      ? "say Install a speech model for the language, or pick another in Settings > Voice."
                      : "say Pick another voice language in Settings > Voice.");
    }

    speechRecognizer(true, true);
    desktop->failCall("audioIn.start", PlatformError{"no source"});
    voice->startListening();
    EXPECT_FALSE(host.listeningValue);
    EXPECT_FALSE(voice->hearing());
    EXPECT_EQ(buddy->last(), "error Microphone unavailable");

    desktop->failCall("audioIn.start", std::nullopt);
    voice->startListening();
    voice->stopListening();
    recognise(std::nullopt);
    EXPECT_EQ(buddy->last(), "error Didn't catch that");
    EXPECT_TRUE(host.asked.empty());
}

// ---- the hands-free loop

struct HandsFreeFixture : VoiceFixture {
    HandsFreeFixture() {
        host.localVoice = true;
        host.liveProviderValue = "handsfree:auto";
    }
};

TEST_F(HandsFreeFixture, AnUtteranceRunsFromItsPreRollToAPauseOnTheSteadyClockAndBecomesARequest) {
    voice->setLive(true);
    ASSERT_TRUE(host.liveValue);
    EXPECT_TRUE(host.localLive);
    EXPECT_EQ(host.liveDetail, "Hands-free · listening");
    EXPECT_EQ(buddy->last(), "set listening");

    chunks(50, quiet);  // two seconds of quiet
    chunks(3, murmur);  // not loud enough to begin
    EXPECT_EQ(voice->preRollSize(), 12u);
    EXPECT_FALSE(voice->hearing());
    chunk(loud);
    ASSERT_TRUE(voice->hearing());
    EXPECT_EQ(voice->preRollSize(), 0u);
    EXPECT_EQ(host.liveDetail, "Hands-free · hearing you");
    auto task = desktop->lastRecognitionTask();
    ASSERT_EQ(task->samples.size(), 12u * 960) << "the 480 ms before the onset, the onset chunk last";
    EXPECT_EQ(task->samples.front(), quiet);
    EXPECT_EQ(task->samples.back(), loud);

    chunks(20, loud);
    // Quiet from here: only the steady clock moves, and the 14th chunk reaches 0.55 s.
    chunks(13, quiet);
    EXPECT_TRUE(voice->hearing());
    chunk(quiet);
    EXPECT_FALSE(voice->hearing());
    EXPECT_TRUE(voice->finishing());
    EXPECT_EQ(host.liveDetail, "Hands-free · thinking");
    EXPECT_EQ(buddy->last(), "set thinking");
    EXPECT_EQ(task->samples.size(), (12u + 20 + 14) * 960);
    EXPECT_TRUE(task->ended);

    chunks(5, loud);
    EXPECT_EQ(desktop->lastRecognitionTask(), task) << "no new utterance while the text is awaited";
    recognise("open the settings window");
    EXPECT_EQ(host.asked, Calls{"open the settings window"});
    EXPECT_EQ(host.liveDetail, "Hands-free · thinking") << "until the next onset";

    // Before the brain's first task update the loop keeps listening.
    chunk(loud);
    EXPECT_TRUE(voice->hearing());
    EXPECT_NE(desktop->lastRecognitionTask(), task);
    EXPECT_EQ(session(), Calls{"resumeInput"}) << "no live.start for the loop on this computer";
}

TEST_F(HandsFreeFixture, SteadyNoiseEndsAnUtteranceAfterTwentySeconds) {
    voice->setLive(true);
    chunk(loud);
    ASSERT_TRUE(voice->hearing());
    chunks(499, murmur);  // 19.96 s since the onset
    EXPECT_TRUE(voice->hearing());
    chunks(2, murmur);
    EXPECT_FALSE(voice->hearing());
    EXPECT_TRUE(voice->finishing());
}

TEST_F(HandsFreeFixture, WhileATaskRunsEveryChunkIsDiscarded) {
    voice->setLive(true);
    chunks(5, quiet);
    host.running = true;
    chunks(30, loud);
    EXPECT_FALSE(voice->hearing());
    EXPECT_EQ(voice->preRollSize(), 0u);
    EXPECT_EQ(count("speech.start en-US"), 0u);
    EXPECT_EQ(count("audioIn.stop"), 0u) << "the microphone stays open";
    host.running = false;
    chunk(loud);
    EXPECT_TRUE(voice->hearing());
    EXPECT_EQ(desktop->lastRecognitionTask()->samples.size(), 960u) << "an empty pre-roll";
}

TEST_F(HandsFreeFixture, NothingHeardReturnsQuietlyAndLiveOffDropsAFinishingText) {
    voice->setLive(true);
    chunk(loud);
    chunks(14, quiet);
    ASSERT_TRUE(voice->finishing());
    buddy->log.clear();
    recognise(std::nullopt);
    EXPECT_EQ(host.liveDetail, "Hands-free · listening");
    EXPECT_EQ(buddy->log, Calls{"set listening"});

    chunk(loud);
    chunks(14, quiet);
    ASSERT_TRUE(voice->finishing());
    auto task = desktop->lastRecognitionTask();
    voice->setLive(false);
    EXPECT_FALSE(voice->finishing());
    EXPECT_FALSE(host.localLive);
    task->handler(RecognitionResult{"too late", true}, std::nullopt);
    main->runPending();
    clock->advance(5s);
    main->runPending();
    EXPECT_TRUE(host.asked.empty());
    EXPECT_EQ(voice->preRollSize(), 0u);
}

TEST_F(HandsFreeFixture, ALoopThatCannotStartSaysWhy) {
    desktop->setSpeechAuthorization(SpeechAuthorization::denied);
    voice->setLive(true);
    EXPECT_FALSE(host.liveValue);
    EXPECT_EQ(host.liveError, speechOff);
    EXPECT_EQ(host.lastError, speechOff);
    EXPECT_EQ(host.lastErrorAction, ErrorAction::grantSpeech);
    EXPECT_EQ(buddy->last(), "error Speech recognition is off");

    desktop->setSpeechAuthorization(SpeechAuthorization::notDetermined);
    voice->setLive(true);
    main->runPending();
    EXPECT_EQ(count("speech.requestAuthorization"), 1u);
    EXPECT_FALSE(host.liveValue);
    EXPECT_EQ(host.liveError, speechOff) << "the answer was no";

    desktop->setSpeechAuthorization(SpeechAuthorization::authorized);
    speechRecognizer(false, true);
    host.voiceEngineValue = "mac";
    voice->setLive(true);
    EXPECT_FALSE(host.liveValue);
    EXPECT_EQ(host.liveError, "Install a speech model for the language, or switch Voice to Automatic.");
    EXPECT_EQ(buddy->last(), "error Language not available on this computer");

    desktop->failCall("audioIn.start", PlatformError{"no source"});
    host.voiceEngineValue = "auto";
    voice->setLive(true);
    EXPECT_FALSE(host.liveValue);
    EXPECT_EQ(host.liveError, "Microphone unavailable");
    EXPECT_EQ(buddy->last(), "error Microphone unavailable");

    // The recogniser refuses at the first onset: Live ends and keeps the error.
    desktop->failCall("audioIn.start", std::nullopt);
    speechRecognizer(false, false);
    voice->setLive(true);
    ASSERT_TRUE(host.liveValue);
    const size_t stops = count("audioIn.stop");
    chunk(loud);
    EXPECT_FALSE(host.liveValue);
    EXPECT_EQ(host.liveError, "Language not available on this computer");
    EXPECT_EQ(count("audioIn.stop"), stops + 1) << "the microphone is off";
}

// ---- utterance detection on its own

TEST(UtteranceDetector, OnsetIsStrictlyAboveItsLevelAndThePreRollHoldsTwelve) {
    UtteranceDetector d;
    for (uint8_t i = 0; i < 20; ++i) EXPECT_FALSE(d.onset({i}, 0.05));
    EXPECT_FALSE(d.onset({20}, 0.08)) << "exactly 0.08 is not speech";
    EXPECT_EQ(d.preRollSize(), 12u);
    EXPECT_TRUE(d.onset({21}, 0.081));
    auto kept = d.begin(0);
    ASSERT_EQ(kept.size(), 12u);
    EXPECT_EQ(kept.front(), std::vector<uint8_t>{10});
    EXPECT_EQ(kept.back(), std::vector<uint8_t>{21});
    EXPECT_EQ(d.preRollSize(), 0u);
}

TEST(UtteranceDetector, APauseOrTheLongestUtteranceEndsIt) {
    struct Case {
        const char* name;
        double voiceUntil;   // seconds after the onset with voiced chunks
        double voicedLevel;  // their level
        double quietLevel;   // the level after them
        double endsAt;       // first chunk time (seconds after the onset) that ends it
    };
    const Case cases[] = {
        {"a pause after speech", 1.0, 0.5, 0.0, 1.56},
        {"0.05 is not voice", 1.0, 0.5, 0.05, 1.56},
        {"a blip, then quiet", 0.0, 0.5, 0.0, 0.56},
        {"steady noise above the voice level", 30.0, 0.051, 0.0, 20.0},
    };
    for (const Case& c : cases) {
        UtteranceDetector d;
        (void)d.onset({}, 0.5);
        (void)d.begin(0);
        std::optional<double> ended;
        for (int k = 1; k <= 1000 && !ended; ++k) {
            const double t = 0.04 * k;
            if (d.ends(t <= c.voiceUntil + 1e-9 ? c.voicedLevel : c.quietLevel, t)) ended = t;
        }
        ASSERT_TRUE(ended) << c.name;
        EXPECT_NEAR(*ended, c.endsAt, 1e-9) << c.name;
    }
}

}  // namespace
}  // namespace taluvar
