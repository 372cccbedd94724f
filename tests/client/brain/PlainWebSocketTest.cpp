// The ws:// link against a brain that speaks the protocol byte by byte, so
// that frames Qt's own server never sends can be sent. Its own test program:
// nothing in it makes a Qt WebSocket, which would map the TLS libraries.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

#include "client/brain/BrainConnection.h"
#include "support/QtEventLoop.h"

using namespace taluvar;

namespace {

using test::settle;
using test::waitUntil;

struct Frame {
    bool fin = true;
    uint8_t opcode = 0;
    QByteArray payload;
};

// One raw brain: answers the opening handshake (or as told), records the
// client's frames, which must all be masked, and sends frames as given.
struct RawBrain {
    QTcpServer server;
    QTcpSocket* peer = nullptr;
    QByteArray request;
    QByteArray in;
    std::vector<Frame> frames;
    bool unmaskedFrame = false;
    std::optional<QByteArray> answer;  // in place of the right one

    RawBrain() {
        test::qtApplication();
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            peer = server.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead, peer, [this] { read(); });
        });
    }

    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/v1/session").arg(server.serverPort())); }

    void read() {
        in += peer->readAll();
        if (request.isEmpty()) {
            qsizetype end = in.indexOf("\r\n\r\n");
            if (end < 0) return;
            request = in.left(end + 4);
            in.remove(0, end + 4);
            QByteArray key;
            for (const QByteArray& line : request.split('\n'))
                if (line.toLower().startsWith("sec-websocket-key:")) key = line.mid(18).trimmed();
            QByteArray accept = QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                                         QCryptographicHash::Sha1)
                                    .toBase64();
            peer->write(
                answer.value_or("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                                "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
                                accept + "\r\n\r\n"));
        }
        while (in.size() >= 2) {
            const auto* b = reinterpret_cast<const uchar*>(in.constData());
            qsizetype header = 2;
            uint64_t length = b[1] & 0x7F;
            if (length == 126) length = qFromBigEndian<quint16>(b + 2), header = 4;
            if (length == 127) length = qFromBigEndian<quint64>(b + 2), header = 10;
            if ((b[1] & 0x80) == 0) unmaskedFrame = true;
            if (in.size() < header + 4 + static_cast<qsizetype>(length)) return;
            QByteArray payload = in.mid(header + 4, static_cast<qsizetype>(length));
            for (qsizetype i = 0; i < payload.size(); ++i)
                payload[i] = static_cast<char>(payload[i] ^ in[header + i % 4]);
            frames.push_back({(b[0] & 0x80) != 0, static_cast<uint8_t>(b[0] & 0x0F), payload});
            in.remove(0, header + 4 + static_cast<qsizetype>(length));
        }
    }

    // A frame as a server sends it: unmasked, unless told.
    void send(const Frame& f, uint8_t firstByteExtra = 0, bool masked = false) {
        QByteArray out;
        out.append(static_cast<char>((f.fin ? 0x80 : 0) | firstByteExtra | f.opcode));
        qsizetype n = f.payload.size();
        if (n < 126) {
            out.append(static_cast<char>((masked ? 0x80 : 0) | n));
        } else {
            out.append(static_cast<char>((masked ? 0x80 : 0) | 126));
            uchar l[2];
            qToBigEndian<quint16>(static_cast<quint16>(n), l);
            out.append(reinterpret_cast<const char*>(l), 2);
        }
        if (masked) out.append(QByteArray(4, '\0'));
        out.append(f.payload);
        peer->write(out);
    }

    std::vector<Frame> framesOf(uint8_t opcode) const {
        std::vector<Frame> out;
        for (const Frame& f : frames)
            if (f.opcode == opcode) out.push_back(f);
        return out;
    }
};

struct Recorder {
    std::vector<Envelope> events;
    std::vector<std::string> closes;
    int opens = 0;
    void attach(BrainConnection& c) {
        c.onEvent = [this](const Envelope& e) { events.push_back(e); };
        c.onOpen = [this] { ++opens; };
        c.onClose = [this](const std::string& reason) { closes.push_back(reason); };
    }
};

QByteArray envelopeText(const std::string& type) {
    return QByteArray::fromStdString(
        Envelope{type, "evt_00000000000000000001", "ses_1", 1.5, JSONValue::parse(R"({"text":"a/b"})")}
            .encoded());
}

class PlainWebSocketTest : public ::testing::Test {
  protected:
    RawBrain brain;
    Recorder recorder;
    std::unique_ptr<BrainConnection> connection;

    void open() {
        connection = std::make_unique<BrainConnection>(brain.url());
        recorder.attach(*connection);
        connection->connect();
        ASSERT_TRUE(waitUntil([&] { return recorder.opens == 1; }));
    }
};

}  // namespace

// Qt's WebSocket maps libssl, libcrypto and Qt's TLS plugin the moment it is
// made; a loopback ws:// link needs none of them.
TEST_F(PlainWebSocketTest, AWsSessionMapsNoTlsLibrary) {
    open();
    connection->send(Envelope{"say", "evt_00000000000000000002", "ses_1", 2, JSONValue::parse("{}")});
    brain.send({true, 0x1, envelopeText("say")});
    ASSERT_TRUE(waitUntil([&] { return !brain.frames.empty() && recorder.events.size() == 1; }));
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    for (const char* library : {"libssl", "libcrypto.so", "opensslbackend"})
        EXPECT_FALSE(mapped.contains(library)) << library << " is mapped";
}

TEST_F(PlainWebSocketTest, TheHandshakeAsksForTheUrlAndEveryFrameIsMasked) {
    open();
    EXPECT_TRUE(brain.request.startsWith("GET /v1/session HTTP/1.1\r\n")) << brain.request.toStdString();
    EXPECT_TRUE(brain.request.contains(
        QStringLiteral("\r\nHost: 127.0.0.1:%1\r\n").arg(brain.server.serverPort()).toLatin1()));
    connection->send(Envelope{"say", "evt_00000000000000000002", "ses_1", 2, JSONValue::parse("{}")});
    connection->send(MediaFrame{MediaFrame::Kind::pcm16, 0.04, 1, std::vector<uint8_t>(70000, 7)});
    ASSERT_TRUE(waitUntil([&] { return brain.frames.size() == 2; }));
    EXPECT_FALSE(brain.unmaskedFrame);
    EXPECT_EQ(brain.frames[0].opcode, 0x1);
    EXPECT_TRUE(brain.frames[0].payload.contains("\"type\":\"say\""));
    EXPECT_EQ(brain.frames[1].opcode, 0x2);
    EXPECT_EQ(brain.frames[1].payload.size(), 70000 + MediaFrame::headerSize);
}

// A message in fragments, with a ping between them, is one message; the ping
// is answered with its own payload.
TEST_F(PlainWebSocketTest, FragmentsMakeOneMessageAndPingsBetweenThemAreAnswered) {
    open();
    QByteArray text = envelopeText("say");
    brain.send({false, 0x1, text.left(10)});
    brain.send({true, 0x9, "are you there"});
    brain.send({false, 0x0, text.mid(10, 5)});
    brain.send({true, 0x0, text.mid(15)});
    ASSERT_TRUE(waitUntil([&] { return recorder.events.size() == 1 && !brain.framesOf(0xA).empty(); }));
    EXPECT_EQ(recorder.events[0].type, "say");
    EXPECT_EQ(brain.framesOf(0xA)[0].payload, "are you there");
    EXPECT_TRUE(recorder.closes.empty());
}

// What a server must never send ends the link with a close frame saying why,
// and nothing of it is delivered.
TEST_F(PlainWebSocketTest, FramesNoServerMaySendEndTheLink) {
    struct Case {
        const char* name;
        std::vector<Frame> frames;
        uint8_t extraBits;
        bool masked;
        int code;
    };
    const std::vector<Case> cases = {
        {"reserved bit", {{true, 0x1, envelopeText("say")}}, 0x40, false, 1002},
        {"unknown opcode", {{true, 0x3, "x"}}, 0, false, 1002},
        {"continuation first", {{true, 0x0, envelopeText("say")}}, 0, false, 1002},
        {"masked by the server", {{true, 0x1, envelopeText("say")}}, 0, true, 1002},
        {"text that is not UTF-8", {{true, 0x1, QByteArray("\xC3\x28", 2)}}, 0, false, 1007},
        {"fragmented ping", {{false, 0x9, "x"}}, 0, false, 1002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawBrain fresh;
        Recorder seen;
        BrainConnection link(fresh.url());
        seen.attach(link);
        link.connect();
        ASSERT_TRUE(waitUntil([&] { return seen.opens == 1; }));
        for (const Frame& f : c.frames) fresh.send(f, c.extraBits, c.masked);
        ASSERT_TRUE(waitUntil([&] { return !seen.closes.empty(); }));
        settle(50);
        EXPECT_EQ(seen.closes.size(), 1u);
        EXPECT_TRUE(seen.events.empty());
        EXPECT_FALSE(link.isOpen());
        auto closes = fresh.framesOf(0x8);
        ASSERT_EQ(closes.size(), 1u);
        ASSERT_GE(closes[0].payload.size(), 2);
        EXPECT_EQ(qFromBigEndian<quint16>(closes[0].payload.constData()), c.code);
    }
}

TEST_F(PlainWebSocketTest, AHandshakeThatIsNotAcceptedNeverOpens) {
    struct Case {
        QByteArray answer;
        std::string close;
    };
    const std::vector<Case> cases = {
        {"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n",
         "WebSocket handshake refused: HTTP/1.1 404 Not Found"},
        {"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Accept: d3Jvbmc=\r\n\r\n",
         "WebSocket handshake: the answer does not accept the upgrade"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.close);
        RawBrain fresh;
        fresh.answer = c.answer;
        Recorder seen;
        BrainConnection link(fresh.url());
        seen.attach(link);
        link.connect();
        ASSERT_TRUE(waitUntil([&] { return !seen.closes.empty(); }));
        settle(50);
        EXPECT_EQ(seen.closes, std::vector<std::string>{c.close});
        EXPECT_EQ(seen.opens, 0);
    }
}

// The brain's close is answered with the same code, and the end reads as a
// close; a code of the brain's own, which no Qt enumerator names, as well.
TEST_F(PlainWebSocketTest, TheBrainsCloseIsAnsweredAndReportedWithItsCode) {
    for (quint16 code : {1001, 4001}) {
        SCOPED_TRACE(code);
        RawBrain fresh;
        Recorder seen;
        BrainConnection link(fresh.url());
        seen.attach(link);
        link.connect();
        ASSERT_TRUE(waitUntil([&] { return seen.opens == 1; }));
        QByteArray close(2, '\0');
        qToBigEndian<quint16>(code, close.data());
        fresh.send({true, 0x8, close + "bye"});
        ASSERT_TRUE(waitUntil([&] { return !fresh.framesOf(0x8).empty(); }));
        EXPECT_EQ(qFromBigEndian<quint16>(fresh.framesOf(0x8)[0].payload.constData()), code);
        fresh.peer->disconnectFromHost();
        ASSERT_TRUE(waitUntil([&] { return !seen.closes.empty(); }));
        settle(50);
        EXPECT_EQ(seen.closes, std::vector<std::string>{"closed (" + std::to_string(code) + "): bye"});
    }
}
