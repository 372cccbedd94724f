#include "client/brain/BrainConnection.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QThread>
#include <QWebSocket>
#include <QWebSocketServer>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "support/QtEventLoop.h"

using namespace taluvar;

namespace {

using test::settle;
using test::waitUntil;

// One in-process brain: accepts one client and records what it sends.
struct FakeBrain {
    QWebSocketServer server{QStringLiteral("fake brain"), QWebSocketServer::NonSecureMode};
    QWebSocket* peer = nullptr;
    std::vector<std::unique_ptr<QWebSocket>> peers;
    std::vector<QString> texts;
    std::vector<QByteArray> binaries;
    std::vector<std::string> order;  // "text" and "binary", as they arrived

    FakeBrain() {
        test::qtApplication();
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QWebSocketServer::newConnection, &server, [this] {
            peer = server.nextPendingConnection();
            peers.emplace_back(peer);
            QObject::connect(peer, &QWebSocket::textMessageReceived, peer, [this](const QString& text) {
                texts.push_back(text);
                order.push_back("text");
            });
            QObject::connect(peer, &QWebSocket::binaryMessageReceived, peer, [this](const QByteArray& bytes) {
                binaries.push_back(bytes);
                order.push_back("binary");
            });
        });
    }

    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/v1/session").arg(server.serverPort())); }
};

struct Recorder {
    std::vector<Envelope> events;
    std::vector<MediaFrame> frames;
    std::vector<std::string> closes;
    int opens = 0;

    void attach(BrainConnection& connection) {
        connection.onEvent = [this](const Envelope& e) { events.push_back(e); };
        connection.onMedia = [this](const MediaFrame& f) { frames.push_back(f); };
        connection.onOpen = [this] { ++opens; };
        connection.onClose = [this](const std::string& reason) { closes.push_back(reason); };
    }
};

Envelope sample(const std::string& type = "say") {
    return Envelope{type, "evt_00000000000000000001", "ses_1", 1.5, JSONValue::parse(R"({"text":"a/b"})")};
}

QByteArray bytesOf(const std::vector<uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

class BrainConnectionTest : public ::testing::Test {
  protected:
    FakeBrain brain;
    Recorder recorder;

    std::unique_ptr<BrainConnection> openConnection() {
        auto connection = std::make_unique<BrainConnection>(brain.url());
        recorder.attach(*connection);
        connection->connect();
        EXPECT_TRUE(waitUntil([&] { return recorder.opens == 1 && brain.peer != nullptr; }));
        EXPECT_TRUE(connection->isOpen());
        return connection;
    }
};

}  // namespace

TEST_F(BrainConnectionTest, EnvelopesAndMediaFramesBothWays) {
    auto connection = openConnection();

    connection->send(sample("input.text.append"));
    MediaFrame jpeg{MediaFrame::Kind::jpeg, 1.5, 258, {0xFF, 0xD8, 0xFF}};
    connection->send(jpeg);
    ASSERT_TRUE(waitUntil([&] { return brain.texts.size() == 1 && brain.binaries.size() == 1; }));
    EXPECT_EQ(brain.texts[0].toStdString(), sample("input.text.append").encoded());
    EXPECT_EQ(brain.binaries[0], bytesOf(jpeg.encoded()));
    EXPECT_EQ(connection->sentEvents(), 1);
    EXPECT_EQ(connection->sentFrames(), 1);

    brain.peer->sendTextMessage(QString::fromStdString(sample().encoded()));
    MediaFrame voice{MediaFrame::Kind::voice, -2.0, 7, {}};
    brain.peer->sendBinaryMessage(bytesOf(voice.encoded()));
    ASSERT_TRUE(waitUntil([&] { return recorder.events.size() == 1 && recorder.frames.size() == 1; }));
    EXPECT_EQ(recorder.events[0], sample());
    EXPECT_EQ(recorder.frames[0], voice);
    EXPECT_TRUE(recorder.closes.empty());
}

TEST_F(BrainConnectionTest, MessagesThatDoNotDecodeAreDroppedAndTheLinkStaysUp) {
    auto connection = openConnection();
    brain.peer->sendTextMessage(QStringLiteral("not json"));
    brain.peer->sendTextMessage(QStringLiteral(R"({"type":"say","id":"x","ts":"1","data":{}})"));
    brain.peer->sendBinaryMessage(QByteArray(12, '\x01'));
    brain.peer->sendBinaryMessage(QByteArray(13, '\x04'));
    brain.peer->sendBinaryMessage(QByteArray(13, '\x00'));
    brain.peer->sendTextMessage(QString::fromStdString(sample("task.updated").encoded()));
    QByteArray shortest(13, '\0');
    shortest[0] = '\x02';
    brain.peer->sendBinaryMessage(shortest);
    ASSERT_TRUE(waitUntil([&] { return recorder.events.size() == 1 && recorder.frames.size() == 1; }));
    EXPECT_EQ(recorder.events[0].type, "task.updated");
    EXPECT_EQ(recorder.frames[0].kind, MediaFrame::Kind::pcm16);
    EXPECT_TRUE(recorder.frames[0].payload.empty());
    EXPECT_TRUE(connection->isOpen());
    EXPECT_TRUE(recorder.closes.empty());
}

TEST_F(BrainConnectionTest, BrainClosingIsReportedOnceWithCodeAndReason) {
    struct Case {
        QWebSocketProtocol::CloseCode code;
        QString reason;
        std::string text;
    };
    const std::vector<Case> cases = {
        {QWebSocketProtocol::CloseCodeNormal, QString(), "closed (1000)"},
        {QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("bye"), "closed (1001): bye"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        recorder = Recorder{};
        brain.peer = nullptr;
        auto connection = openConnection();
        brain.peer->close(c.code, c.reason);
        ASSERT_TRUE(waitUntil([&] { return !recorder.closes.empty(); }));
        // Let every later socket notification arrive: none may report again.
        settle(200);
        EXPECT_EQ(recorder.closes, std::vector<std::string>{c.text});
        EXPECT_FALSE(connection->isOpen());

        size_t before = brain.texts.size();
        connection->send(sample());
        connection->send(MediaFrame{});
        EXPECT_EQ(connection->sentEvents(), 1);
        EXPECT_EQ(connection->sentFrames(), 1);
        settle(50);
        EXPECT_EQ(brain.texts.size(), before);
    }
}

// A brain that dies sends no close frame: the link is lost, which must not read
// like the brain's own "closed (1000)".
TEST_F(BrainConnectionTest, DroppedSocketIsReportedOnceAsALostLink) {
    auto connection = openConnection();
    brain.peer->abort();
    ASSERT_TRUE(waitUntil([&] { return !recorder.closes.empty(); }));
    settle(200);
    EXPECT_EQ(recorder.closes, std::vector<std::string>{"The remote host closed the connection"});
    EXPECT_FALSE(connection->isOpen());
}

TEST_F(BrainConnectionTest, RefusedConnectionIsReportedOnceAndNeverOpens) {
    quint16 port = brain.server.serverPort();
    brain.server.close();
    BrainConnection connection(QUrl(QStringLiteral("ws://127.0.0.1:%1/v1/session").arg(port)));
    recorder.attach(connection);
    connection.connect();
    ASSERT_TRUE(waitUntil([&] { return !recorder.closes.empty(); }));
    settle(200);
    ASSERT_EQ(recorder.closes.size(), 1u);
    EXPECT_EQ(recorder.closes[0], "Connection refused");
    EXPECT_EQ(recorder.opens, 0);
    EXPECT_FALSE(connection.isOpen());
}

TEST_F(BrainConnectionTest, SendsBeforeConnectAreCountedNotSent) {
    BrainConnection connection(brain.url());
    recorder.attach(connection);
    connection.send(sample());
    connection.send(MediaFrame{});
    EXPECT_EQ(connection.sentEvents(), 1);
    EXPECT_EQ(connection.sentFrames(), 1);
    connection.connect();
    ASSERT_TRUE(waitUntil([&] { return recorder.opens == 1; }));
    settle(50);
    EXPECT_TRUE(brain.texts.empty());
    EXPECT_TRUE(brain.binaries.empty());
}

TEST_F(BrainConnectionTest, AnEnvelopeThatCannotBeEncodedIsNotCounted) {
    auto connection = openConnection();
    Envelope bad = sample();
    bad.ts = std::numeric_limits<double>::infinity();
    connection->send(bad);
    EXPECT_EQ(connection->sentEvents(), 0);
}

TEST_F(BrainConnectionTest, OwnCloseIsStillReportedOnce) {
    auto connection = openConnection();
    connection->close();
    EXPECT_FALSE(connection->isOpen());
    ASSERT_TRUE(waitUntil([&] { return !recorder.closes.empty(); }));
    settle(200);
    EXPECT_EQ(recorder.closes.size(), 1u);
}

// The session clears every callback from inside onClose; the one running must
// finish with what it captured.
TEST_F(BrainConnectionTest, ACallbackMayClearTheCallbacksWhileItRuns) {
    auto connection = openConnection();
    std::vector<std::string> seen;
    connection->onClose = [&seen, &connection, tag = std::string(64, 'x')](const std::string& reason) {
        connection->onClose = nullptr;
        connection->onEvent = nullptr;
        seen.push_back(tag + reason);
    };
    connection->close();
    ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen.front().substr(0, 64), std::string(64, 'x'));
    EXPECT_FALSE(connection->onClose);
}

TEST_F(BrainConnectionTest, MessageOverTheLimitEndsTheLink) {
    auto connection = openConnection();
    brain.peer->sendBinaryMessage(QByteArray(BrainConnection::maxIncomingMessageBytes + 1, '\x01'));
    ASSERT_TRUE(waitUntil([&] { return !recorder.closes.empty(); }, 20000));
    settle(200);
    EXPECT_EQ(recorder.closes.size(), 1u);
    EXPECT_TRUE(recorder.frames.empty());
    EXPECT_FALSE(connection->isOpen());
}

TEST_F(BrainConnectionTest, MessageAtTheLimitIsDelivered) {
    auto connection = openConnection();
    QByteArray big(BrainConnection::maxIncomingMessageBytes, '\0');
    big[0] = '\x03';
    brain.peer->sendBinaryMessage(big);
    ASSERT_TRUE(waitUntil([&] { return !recorder.frames.empty(); }, 20000));
    EXPECT_EQ(recorder.frames[0].payload.size(), big.size() - MediaFrame::headerSize);
    EXPECT_TRUE(recorder.closes.empty());
}

TEST_F(BrainConnectionTest, MediaFromAnotherThreadGoesOut) {
    auto connection = openConnection();
    std::thread audio([&] {
        for (uint32_t seq = 1; seq <= 3; ++seq)
            connection->send(
                MediaFrame{MediaFrame::Kind::pcm16, 0.04 * seq, seq, std::vector<uint8_t>(1920, 0)});
    });
    audio.join();
    EXPECT_EQ(connection->sentFrames(), 3);
    ASSERT_TRUE(waitUntil([&] { return brain.binaries.size() == 3; }));
    for (uint32_t seq = 1; seq <= 3; ++seq) {
        MediaFrame got = MediaFrame::decode(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(brain.binaries[seq - 1].constData()),
                                     brain.binaries[seq - 1].size()));
        EXPECT_EQ(got.seq, seq);
    }
}

// The microphone's frames come from the audio thread; its last, shorter frame
// and the end of the audio are sent from the main thread once it has stopped.
TEST_F(BrainConnectionTest, WhatTheMainThreadSendsWaitsBehindFramesQueuedFromAnotherThread) {
    auto connection = openConnection();
    std::thread audio([&] {
        for (uint32_t seq = 1; seq <= 50; ++seq)
            connection->send(
                MediaFrame{MediaFrame::Kind::pcm16, 0.04 * seq, seq, std::vector<uint8_t>(1920, 0)});
    });
    audio.join();
    connection->send(MediaFrame{MediaFrame::Kind::pcm16, 2.04, 51, std::vector<uint8_t>(100, 0)});
    connection->send(sample("input.audio.end"));
    ASSERT_TRUE(waitUntil([&] { return brain.order.size() == 52; }));
    EXPECT_EQ(brain.order.back(), "text") << "the end came before some of the audio";
    for (uint32_t seq = 1; seq <= 51; ++seq) {
        const QByteArray& b = brain.binaries[seq - 1];
        EXPECT_EQ(MediaFrame::decode(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(b.constData()),
                                                              static_cast<size_t>(b.size())))
                      .seq,
                  seq);
    }

    // With nothing queued, the main thread sends at once.
    connection->send(sample("say"));
    connection->send(MediaFrame{MediaFrame::Kind::jpeg, 3, 52, {0xFF, 0xD8}});
    ASSERT_TRUE(waitUntil([&] { return brain.order.size() == 54; }));
    EXPECT_EQ(brain.order[52], "text");
    EXPECT_EQ(brain.order[53], "binary");
}

// The session lets go of its connection when the link ends; that must be safe
// from inside onClose, whichever way the link ended.
TEST_F(BrainConnectionTest, TheOwnerMayDropTheConnectionFromOnClose) {
    enum class End { brainCloses, brainDrops, refused };
    for (End end : {End::brainCloses, End::brainDrops, End::refused}) {
        SCOPED_TRACE(static_cast<int>(end));
        std::unique_ptr<BrainConnection> connection;
        if (end == End::refused) {
            QWebSocketServer closed(QStringLiteral("gone"), QWebSocketServer::NonSecureMode);
            ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
            QUrl url(QStringLiteral("ws://127.0.0.1:%1/v1/session").arg(closed.serverPort()));
            closed.close();
            connection = std::make_unique<BrainConnection>(url);
        } else {
            brain.peer = nullptr;
            recorder = Recorder{};
            connection = openConnection();
        }
        int closes = 0;
        connection->onClose = [&](const std::string&) {
            ++closes;
            connection.reset();
        };
        if (end == End::refused) connection->connect();
        if (end == End::brainCloses) brain.peer->close();
        if (end == End::brainDrops) brain.peer->abort();
        ASSERT_TRUE(waitUntil([&] { return closes > 0; }));
        settle(100);
        EXPECT_EQ(closes, 1);
        EXPECT_FALSE(connection);
    }
}

// A brain on a thread of its own, as it would be in its own process: what it
// receives is seen while the client's thread does not run its event loop.
class ThreadedBrain {
  public:
    ThreadedBrain() {
        m_thread.start();
        onBrain([this] {
            m_server =
                new QWebSocketServer(QStringLiteral("threaded brain"), QWebSocketServer::NonSecureMode);
            EXPECT_TRUE(m_server->listen(QHostAddress::LocalHost, 0));
            QObject::connect(m_server, &QWebSocketServer::newConnection, m_server, [this] {
                QWebSocket* peer = m_server->nextPendingConnection();
                peer->setParent(m_server);
                QObject::connect(peer, &QWebSocket::textMessageReceived, peer, [this](const QString& text) {
                    std::lock_guard lock(m_lock);
                    m_texts.push_back(text);
                    m_arrived.notify_all();
                });
            });
        });
    }
    ~ThreadedBrain() {
        onBrain([this] { delete m_server; });
        m_thread.quit();
        m_thread.wait();
    }

    [[nodiscard]] QUrl url() const {
        return QUrl(QStringLiteral("ws://127.0.0.1:%1/v1/session").arg(m_server->serverPort()));
    }
    // Blocks the calling thread, its event loop included, until that many texts arrived.
    [[nodiscard]] bool waitForTexts(size_t count) {
        std::unique_lock lock(m_lock);
        return m_arrived.wait_for(lock, std::chrono::seconds(10), [&] { return m_texts.size() >= count; });
    }
    [[nodiscard]] std::vector<QString> texts() {
        std::lock_guard lock(m_lock);
        return m_texts;
    }

  private:
    template <class Work>
    void onBrain(Work work) {
        QObject anchor;
        anchor.moveToThread(&m_thread);
        QMetaObject::invokeMethod(&anchor, work, Qt::BlockingQueuedConnection);
    }

    QThread m_thread;
    QWebSocketServer* m_server = nullptr;
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::vector<QString> m_texts;
};

// A command's result must not wait in the socket's buffer until the main
// thread next passes through its event loop.
TEST(BrainConnectionWire, AnEnvelopeIsOnTheWireBeforeTheEventLoopRunsAgain) {
    test::qtApplication();
    ThreadedBrain brain;
    BrainConnection connection(brain.url());
    int opens = 0;
    connection.onOpen = [&] { ++opens; };
    connection.connect();
    ASSERT_TRUE(waitUntil([&] { return opens == 1; }));

    for (size_t sent = 1; sent <= 3; ++sent) {
        connection.send(sample("computer.command.results"));
        ASSERT_TRUE(brain.waitForTexts(sent)) << "message " << sent << " stayed in the client's buffer";
    }
    for (const QString& text : brain.texts())
        EXPECT_EQ(text.toStdString(), sample("computer.command.results").encoded());
    connection.close();
}
