#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QWebSocket>
#include <QWebSocketServer>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include "app/voice/VoiceController.h"
#include "app/voice/VoiceFakes.h"
#include "backends/linux/PocketSphinxSpeech.h"
#include "backends/linux/PulseAudioInput.h"
#include "backends/linux/PulseAudioOutput.h"
#include "backends/linux/PulseLoop.h"
#include "client/audio/AudioLevel.h"
#include "client/audio/VoicePlayer.h"
#include "client/brain/BrainConnection.h"
#include "client/runtime/QtMainThreadDispatcher.h"
#include "client/runtime/SteadyScheduler.h"
#include "core/wire/EventType.h"
#include "core/wire/SessionClock.h"
#include "support/MustRun.h"
#include "support/PumpedDispatcher.h"
#include "support/SpokenPhrase.h"

namespace taluvar::linux_backend {
namespace {

using namespace std::chrono_literals;

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "taluvar_linux_tests";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) static QCoreApplication instance(argc, argv);
    return *QCoreApplication::instance();
}

// Runs the event loop until the condition holds, or for the whole time when it has none.
bool runEvents(const std::function<bool()>& until, std::chrono::milliseconds timeout) {
    QDeadlineTimer deadline(timeout.count());
    while (!until()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

std::vector<uint8_t> bytesOf(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    for (int16_t s : samples) {
        out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) & 0xFF));
        out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
    }
    return out;
}

std::vector<int16_t> samplesOf(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> s(bytes.size() / 2);
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    }
    return s;
}

// 440 Hz at peak 16384.
std::vector<int16_t> tone(double seconds) {
    std::vector<int16_t> out(static_cast<size_t>(seconds * 24000));
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<int16_t>(std::lround(16384 * std::sin(2 * std::acos(-1.0) * 440 * i / 24000.0)));
    }
    return out;
}

// A brain on 127.0.0.1 that records every message of its one client, in order.
struct ScriptedBrain {
    struct Message {
        std::optional<Envelope> event;
        std::optional<MediaFrame> frame;
    };
    QWebSocketServer server{QStringLiteral("scripted brain"), QWebSocketServer::NonSecureMode};
    std::vector<std::unique_ptr<QWebSocket>> peers;
    std::vector<Message> messages;

    ScriptedBrain() {
        app();
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QWebSocketServer::newConnection, &server, [this] {
            QWebSocket* peer = server.nextPendingConnection();
            peers.emplace_back(peer);
            QObject::connect(peer, &QWebSocket::textMessageReceived, peer, [this](const QString& text) {
                messages.push_back({Envelope::decode(text.toStdString()), std::nullopt});
            });
            QObject::connect(peer, &QWebSocket::binaryMessageReceived, peer, [this](const QByteArray& b) {
                messages.push_back({std::nullopt, MediaFrame::decode(std::span<const uint8_t>(
                                                      reinterpret_cast<const uint8_t*>(b.constData()),
                                                      static_cast<size_t>(b.size())))});
            });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/v1/session").arg(server.serverPort())); }
    std::optional<Envelope> event(std::string_view type) const {
        for (const auto& m : messages)
            if (m.event && m.event->type == type) return m.event;
        return std::nullopt;
    }
    void send(const MediaFrame& frame) {
        auto bytes = frame.encoded();
        peers.back()->sendBinaryMessage(
            QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    }
};

// The voice operations' session over a real connection to the brain: the
// session's wire messages, and the brain's voice played on the speaker.
class BrainVoiceSession final : public VoiceSession {
  public:
    explicit BrainVoiceSession(const QUrl& url) : m_connection(std::make_shared<BrainConnection>(url)) {
        m_connection->onMedia = [this](const MediaFrame& frame) {
            if (frame.kind == MediaFrame::Kind::voice) m_player.play(frame.payload);
        };
        m_connection->connect();
    }
    ~BrainVoiceSession() override { m_player.stop(); }

    [[nodiscard]] const BrainConnection& connection() const { return *m_connection; }
    void sendText(const std::string& text) {
        m_connection->send(event(EventType::inputTextAppend, JSONValue::object({{"text", text}})));
    }

    void resumeInput() override {}
    void userStop() override {}
    void endAudio() override { m_connection->send(event(EventType::inputAudioEnd, JSONValue::object())); }
    void startLive(const std::string&) override {}
    void stopLive() override { m_player.flush(); }
    std::shared_ptr<FrameSink> frameSink() override { return m_sink; }

  private:
    class Sink final : public FrameSink {
      public:
        Sink(std::shared_ptr<BrainConnection> connection, const SessionClock& clock)
            : m_connection(std::move(connection)), m_clock(clock) {}
        double now() const override { return m_clock.now(); }
        void send(const MediaFrame& frame) override { m_connection->send(frame); }

      private:
        std::shared_ptr<BrainConnection> m_connection;
        const SessionClock& m_clock;
    };

    Envelope event(std::string_view type, JSONValue data) const {
        return Envelope{std::string(type), Envelope::newID(), std::string("ses_voice"), m_clock.now(),
                        std::move(data)};
    }

    SessionClock m_clock;
    std::shared_ptr<BrainConnection> m_connection;
    VoicePlayer m_player{std::make_shared<PulseAudioOutput>()};
    std::shared_ptr<Sink> m_sink = std::make_shared<Sink>(m_connection, m_clock);
};

class VoiceOnLinux : public ::testing::Test {
  protected:
    void SetUp() override {
        PulseLoop probe("Noravel test");
        PlatformStatus s = probe.begin();
        if (s.ok()) s = probe.waitReady(3s);
        if (!s.ok()) {
            if (test::mustRun()) FAIL() << "no sound server: " << s.error().message;
            GTEST_SKIP() << "no sound server: " << s.error().message;
        }
        app();
        session = std::make_unique<BrainVoiceSession>(brain.url());
        ASSERT_TRUE(runEvents([&] { return session->connection().isOpen(); }, 5s));
        host.external = session.get();
        host.connected();
        voice = std::make_unique<VoiceController>(VoiceController::Services{
            &host, buddy, std::make_shared<PulseAudioInput>(), speech, scheduler, main});
    }
    void TearDown() override {
        voice.reset();
        player.stop();
    }

    // Plays into the test session's null sink, whose monitor is the default microphone.
    void play(const std::vector<int16_t>& samples) {
        player.play(bytesOf(samples));
        const auto length = std::chrono::milliseconds(samples.size() * 1000 / 24000);
        (void)runEvents([] { return false; }, length + 400ms);
    }

    ScriptedBrain brain;
    std::unique_ptr<BrainVoiceSession> session;
    std::shared_ptr<MainThreadDispatcher> main = std::make_shared<QtMainThreadDispatcher>();
    std::shared_ptr<Scheduler> scheduler = std::make_shared<SteadyScheduler>();
    std::shared_ptr<SpeechService> speech = std::make_shared<PocketSphinxSpeech>(main);
    test::FakeVoiceHost host;
    std::shared_ptr<test::FakeVoiceBuddy> buddy = std::make_shared<test::FakeVoiceBuddy>();
    VoicePlayer player{std::make_shared<PulseAudioOutput>()};
    std::unique_ptr<VoiceController> voice;
};

TEST_F(VoiceOnLinux, APhraseHeardOnTheMicrophoneIsRecognisedHereAndReachesTheBrainAsText) {
    if (std::system("command -v flite >/dev/null && command -v sox >/dev/null") != 0) {
        if (test::mustRun()) FAIL() << "flite and sox are needed";
        GTEST_SKIP() << "flite and sox are needed";
    }
    auto dir = std::filesystem::temp_directory_path() / ("noravel-voice-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto phrase = test::spokenPhrase("open the settings window", dir);
    std::filesystem::remove_all(dir);
    ASSERT_GT(phrase.size(), 24000u);

    host.localVoice = true;
    host.voiceEngineValue = "mac";
    host.voiceLocaleValue = "en-US";
    host.onAsk = [&](const std::string& text) { session->sendText(text); };
    voice->startListening();
    ASSERT_TRUE(host.listeningValue) << buddy->last();
    play(phrase);
    voice->stopListening();
    ASSERT_TRUE(runEvents([&] { return brain.event(EventType::inputTextAppend).has_value(); }, 30s))
        << "buddy: " << buddy->last();

    const Envelope appended = *brain.event(EventType::inputTextAppend);
    const JSONValue* text = appended.data["text"];
    ASSERT_TRUE(text && text->asString());
    bool anyWord = false;
    for (const char* word : {"open", "settings", "window"})
        anyWord |= text->asString()->find(word) != std::string::npos;
    EXPECT_TRUE(anyWord) << *text->asString();
    for (const auto& m : brain.messages) EXPECT_FALSE(m.frame) << "no audio goes to the brain";
}

TEST_F(VoiceOnLinux, PushToTalkStreamsTheMicrophoneAsNumberedFramesAndThenEndsTheAudio) {
    voice->startListening();
    ASSERT_TRUE(host.listeningValue) << buddy->last();
    play(tone(0.6));
    voice->stopListening();
    ASSERT_TRUE(runEvents([&] { return brain.event(EventType::inputAudioEnd).has_value(); }, 5s));
    (void)runEvents([] { return false; }, 200ms);  // anything sent after the end would show by now

    ASSERT_GE(brain.messages.size(), 10u);
    ASSERT_TRUE(brain.messages.back().event) << "the end of the audio comes after all of it";
    EXPECT_EQ(brain.messages.back().event->type, EventType::inputAudioEnd);
    double loudest = 0;
    for (size_t i = 0; i + 1 < brain.messages.size(); ++i) {
        const auto& frame = brain.messages[i].frame;
        ASSERT_TRUE(frame) << i;
        EXPECT_EQ(frame->kind, MediaFrame::Kind::pcm16);
        EXPECT_EQ(frame->seq, i + 1);
        if (i + 2 < brain.messages.size()) {
            EXPECT_EQ(frame->payload.size(), 1920u) << i;
        }
        loudest = std::max(loudest, AudioLevel::rms(samplesOf(frame->payload)) * 32768);
    }
    EXPECT_NEAR(loudest, 11585, 300) << "the tone, as played";
    EXPECT_EQ(voice->audioSeq(), brain.messages.size() - 1);
}

TEST_F(VoiceOnLinux, AVoiceFrameFromTheBrainIsPlayedOnTheSpeaker) {
    std::mutex mutex;
    double loudest = 0;
    MicStreamer mic(std::make_shared<PulseAudioInput>());
    mic.onChunk = [&](const std::vector<uint8_t>& chunk) {
        std::lock_guard lock(mutex);
        if (chunk.size() == 1920) loudest = std::max(loudest, AudioLevel::rms(samplesOf(chunk)) * 32768);
    };
    ASSERT_TRUE(mic.start().ok());
    brain.send(MediaFrame{MediaFrame::Kind::voice, 1.0, 1, bytesOf(tone(0.5))});
    const bool heard = runEvents(
        [&] {
            std::lock_guard lock(mutex);
            return loudest > 11000;
        },
        5s);
    mic.stop();
    EXPECT_TRUE(heard);
    EXPECT_NEAR(loudest, 11585, 300);
}

}  // namespace
}  // namespace taluvar::linux_backend
